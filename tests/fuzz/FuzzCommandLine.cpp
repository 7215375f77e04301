// Fuzz target of the command line: the input is the program's arguments, separated by
// NUL bytes. They are split into words as the login reads them, and each argument is
// wiped as a credential is once read.

#include "platform/os/CommandLine.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "fuzz_command_line: %s\n", what);
    std::abort();
}

void checkWords(const QString& text, qsizetype slotCount)
{
    QList<QString> wordSlots(slotCount, QStringLiteral("stale"));
    const int count = platform::SplitCommandLineWords(text, wordSlots);
    if (count < 0)
        fault("a negative word count");
    for (qsizetype i = 0; i < wordSlots.size(); ++i) {
        const QString& w = wordSlots[i];
        if (i < count) {
            if (w.isEmpty() || w.contains(QLatin1Char(' ')) || w.contains(QLatin1Char('\t')))
                fault("a word that is empty or holds a blank");
        } else if (!w.isEmpty()) {
            fault("a slot past the last word that is not empty");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (qsizetype wordSlots : {0, 1, 3, 5})
        checkWords(text, wordSlots);

    // argv: the program's name, then the input's NUL-separated pieces, each in its own buffer.
    std::vector<std::vector<char>> buffers{{'r', 'e', 'p', 'o', 'r', 't', 's', '\0'}};
    std::vector<char> current;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            current.push_back('\0');
            buffers.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<char*> argv;
    for (auto& b : buffers)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(buffers.size());

    platform::ProcessCommandLine commandLine(argc, argv.data());
    const QString before = commandLine.text();
    QList<QString> words(5);
    platform::SplitCommandLineWords(before, words);
    for (int i = -1; i <= argc; ++i)
        commandLine.eraseArgument(i);
    for (int i = 1; i < argc; ++i)
        if (std::strlen(argv[i]) != 0)
            fault("an argument that was not wiped");
    if (std::strcmp(argv[0], "reports") != 0)
        fault("the program's name was wiped");
    if (commandLine.text() != before)
        fault("the text read before changed");
    return 0;
}
