/*
 * Appends one timestamped line per write to the file set by setFileName, opening and closing it
 * each time.
 */
#include "platform/os/TextLog.h"

#include "platform/os/Clock.h"

#include <QFile>

namespace platform {

void FileTextLog::write(const QString& line)
{
    if (path_.isEmpty())
        return;
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;  // a log that cannot be written must not stop the program
    QString entry = clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    entry += QLatin1Char(' ');
    entry += line;
    // Replacing after the timestamp is joined keeps each entry on one line: "a\nb" is written as
    // "a b".
    entry.replace(QLatin1Char('\n'), QLatin1Char(' '));
    entry += QLatin1Char('\n');
    file.write(entry.toUtf8());
}

TextLog& ServiceDefault<TextLog>::instance()
{
    static FileTextLog log;
    return log;
}

}  // namespace platform
