// Fuzz target of the INI reader: the input is the file. It is read for the keys the
// program reads, and for the first section and key the file itself names, so that
// values are found as often as not.

#include "platform/os/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString& iniPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("StartInfo.ini"));
    return path;
}

void read(const QString& section, const QString& key)
{
    const QString fallback = QStringLiteral("fallback");
    const QString value = platform::ReadIniValue(iniPath(), section, key, fallback);
    if (value.size() > 4095) {
        std::fprintf(stderr, "fuzz_ini: a value of %lld characters\n", static_cast<long long>(value.size()));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile f(iniPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    read(QStringLiteral("reports"), QStringLiteral("ServerIP"));
    read(QStringLiteral("Connections"), QStringLiteral("ServerPassword"));
    read(QString(), QString());
    // The first [section] and the first key of the text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QRegularExpression sectionName(QStringLiteral("\\[([^\\]\\n]*)"));
    static const QRegularExpression keyName(QStringLiteral("(?:^|\\n)([^=\\n\\[;]*)="));
    const QString section = sectionName.match(text).captured(1);
    const QString key = keyName.match(text).captured(1);
    read(section, key);
    read(section.toUpper(), key.toLower());
    return 0;
}
