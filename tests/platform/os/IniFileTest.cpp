#include "platform/os/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ReadIniValue;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& content)
    {
        const QString path = dir_.filePath(QStringLiteral("StartInfo.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    QTemporaryDir dir_;
};

struct IniCase {
    const char* name;
    QByteArray content;
    const char* section;
    const char* key;
    const char* expected;
};

TEST_F(IniFileTest, ReadsValuesAsTheProfileReaderDoes)
{
    const QByteArray file = "; settings of the reports program\r\n"
                            "[Other]\r\n"
                            "ServerIP=10.0.0.1\r\n"
                            "[reports]\r\n"
                            "this line has no equals sign\r\n"
                            "ServerIP = 192.168.10.5 \r\n"
                            "serverip=192.168.99.99\r\n"
                            "ServerPassword=\r\n"
                            "Quoted=\"  spaced value  \"\r\n"
                            "Formula=a=b\r\n"
                            "Persian=سرور مركزي\r\n";
    const IniCase cases[] = {
        {"first match wins, trimmed", file, "reports", "ServerIP", "192.168.10.5"},
        {"section and key ignore case", file, "REPORTS", "SERVERIP", "192.168.10.5"},
        {"empty value is empty, not the default", file, "reports", "ServerPassword", ""},
        {"missing key gives the default", file, "reports", "Missing", "fallback"},
        {"missing section gives the default", file, "Nowhere", "ServerIP", "fallback"},
        {"key of another section is not read", file, "Other", "ServerPassword", "fallback"},
        {"one pair of quotes is removed", file, "reports", "Quoted", "  spaced value  "},
        {"everything after the first equals sign", file, "reports", "Formula", "a=b"},
        {"UTF-8 text", file, "reports", "Persian", "سرور مركزي"},
        {"byte order mark", "\xEF\xBB\xBF[reports]\nServerIP=1.2.3.4\n", "reports", "ServerIP", "1.2.3.4"},
        {"Windows-1256 file", "[reports]\nName=\xD3\xD1\xE6\xD1\n", "reports", "Name", "سرور"},
        {"bare key line is ignored", "[reports]\nServerIP\n", "reports", "ServerIP", "fallback"},
    };
    for (const IniCase& c : cases) {
        const QString path = write(c.content);
        EXPECT_EQ(ReadIniValue(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("fallback")),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST_F(IniFileTest, MissingOrUnreadableFileGivesTheDefault)
{
    EXPECT_EQ(ReadIniValue(dir_.filePath(QStringLiteral("absent.ini")), QStringLiteral("reports"),
                           QStringLiteral("ServerIP"), QStringLiteral("embedded")),
              QStringLiteral("embedded"));
    // A directory in place of the file cannot be read as one.
    EXPECT_EQ(ReadIniValue(dir_.path(), QStringLiteral("reports"), QStringLiteral("ServerIP"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(IniFileTest, ValuesAreCutAt4095Characters)
{
    const QByteArray longValue(5000, 'A');
    const QString path = write("[reports]\nLong=" + longValue + "\n");
    EXPECT_EQ(ReadIniValue(path, QStringLiteral("reports"), QStringLiteral("Long"), QString()).size(), 4095);
}

}  // namespace
