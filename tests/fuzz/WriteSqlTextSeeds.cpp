// Writes every text of the table of the program's SQL texts as a seed of the T-SQL
// fuzz target, one file per text, in place of what the directory held:
// write_sqltext_seeds <directory>.

#include "sqltexts/SqlTexts.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // The directory holds this program's output only: seeds of texts renamed or
    // removed from the table since the last build go.
    for (const QString& old : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(QDir(dir).filePath(old));
    const auto& texts = sqltexts::sqlTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QString name = texts[i].id;
        for (QChar& c : name)
            if (!(c.isLetterOrNumber() && c.unicode() < 128))
                c = QLatin1Char('_');
        QFile f(QDir(dir).filePath(QStringLiteral("%1-%2").arg(i, 3, 10, QLatin1Char('0')).arg(name)));
        // A text that runs after another is seeded with it, as the window sends them on one session.
        QByteArray bytes;
        if (const sqltexts::SqlText* first = texts[i].after.isEmpty() ? nullptr : sqltexts::findText(texts[i].after))
            bytes = first->sql.toUtf8() + '\n';
        bytes += texts[i].sql.toUtf8();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    QFile stamp(QDir(dir).filePath(QStringLiteral(".written")));
    return stamp.open(QIODevice::WriteOnly | QIODevice::Truncate) ? 0 : 1;
}
