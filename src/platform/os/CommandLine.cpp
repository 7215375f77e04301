/*
 * Joins the arguments after the program name into one text with single spaces. It can zero a
 * secret argument in place and splits texts into blank-separated words stored in slots the caller
 * provides. An empty fixed command line is the service default.
 */
#include "platform/os/CommandLine.h"



namespace platform {

ProcessCommandLine::ProcessCommandLine(int argc, char** argv) : argc_(argc), argv_(argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    // Quoting is lost here: one argument "a b" and the two arguments "a" and "b" give the same
    // text.
    text_ = words.join(QLatin1Char(' '));
}

void ProcessCommandLine::eraseArgument(int i)
{
    // Index 0, the program name, and indices out of range are left untouched.
    if (i < 1 || i >= argc_ || !argv_[i])
        return;
    // volatile, so that the compiler cannot drop a store nothing reads afterwards
    volatile char* p = argv_[i];
    while (*p)
        *p++ = '\0';
}

CommandLine& ServiceDefault<CommandLine>::instance()
{
    static FixedCommandLine empty;
    return empty;
}

int SplitCommandLineWords(const QString& text, QList<QString>& wordSlots)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    int count = 0;
    // The slots are cleared first, so slots past the last word come back empty.
    for (auto& slot : wordSlots)
        slot.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i == n)
            break;
        const qsizetype start = i;
        while (i < n && !isBlank(text[i]))
            ++i;
        // For example, with two slots and the text " a b\tc", the slots get "a" and "b" and the
        // function returns 3.
        if (count < wordSlots.size())
            wordSlots[count] = text.mid(start, i - start);
        ++count;
    }
    return count;
}

int GetCommandLineWords(QList<QString>& wordSlots)
{
    return SplitCommandLineWords(commandLine().text(), wordSlots);
}

}  // namespace platform
