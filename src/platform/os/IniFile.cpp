/*
 * Reads the whole file, decodes it and drops a leading byte-order mark. It then scans line by
 * line, tracking whether the last section header matched. The first matching key inside a matching
 * section is returned unquoted, and every result, the default included, is cut to kMaxValueLength
 * characters.
 */
#include "platform/os/IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace platform {
namespace {

constexpr qsizetype kMaxValueLength = 4095;

QString decode(const QByteArray& bytes)
{
    // The stateless decoder reports an error for the whole buffer. One bad UTF-8 sequence sends
    // the entire file to windows-1256, or to Latin-1 when that codec is unavailable.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Files written by older tools are in the Windows code page of the region.
    QStringDecoder local("windows-1256");
    return local.isValid() ? local(bytes) : QString::fromLatin1(bytes);
}

QString unquote(QString value)
{
    // Only a matching pair is stripped, so 'a" stays as it is, and a lone quote character is left
    // alone.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return value;
}

}  // namespace

QString ReadIniValue(const QString& file, const QString& section, const QString& key,
                     const QString& defaultValue)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return defaultValue.left(kMaxValueLength);
    QString text = decode(in.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    bool inSection = false;
    // Splitting at "\n" and trimming also removes the "\r" of CRLF lines.
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        // Only ";" starts a comment here; a line beginning with "#" is read as a key line.
        if (line.isEmpty() || line.front() == QLatin1Char(';'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without "]" takes the rest of the line as its name, so "[Main" matches
            // section Main.
            const QStringView name = close < 0 ? line.mid(1) : line.mid(1, close - 1);
            // A later header with the same name reopens the section, so a key missing from the
            // first occurrence can still be found in a later one.
            inSection = name.trimmed().compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        // The key is the text before the first "=", so the value may contain "=": "a=b=c" gives
        // "b=c".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        return unquote(line.mid(equals + 1).trimmed().toString()).left(kMaxValueLength);
    }
    return defaultValue.left(kMaxValueLength);
}

}  // namespace platform
