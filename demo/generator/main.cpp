// demo-generate --out DIR [--seed N] [--scale small|default|large] [--today yyyy-mm-dd] [--force]

#include "demo/generator/Generator.h"

#include "platform/os/Clock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include <unistd.h>

// Maps each outcome to an exit code: 0 once generate returns, 1 on a GeneratorError, and 2 on any
// argument error.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("demo-generate"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the embedded server's demo databases into a new directory."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The server directory to create."), QStringLiteral("DIR"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the data (default 1)."), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("small, default or large."), QStringLiteral("SCALE"),
                                   QStringLiteral("default"));
    const QCommandLineOption today(QStringLiteral("today"), QStringLiteral("The day the data is built around (default: today)."),
                                   QStringLiteral("yyyy-mm-dd"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace an existing server directory."));
    parser.addOptions({out, seed, scale, today, force});
    // process() handles --help itself and ends the program on unknown options, before any of the
    // checks below run.
    parser.process(app);

    // Prints the message and the full help text to stderr, then returns 2; every argument check
    // below returns through it.
    const auto usage = [&](const QString& message) {
        std::fprintf(stderr, "demo-generate: %s\n", qPrintable(message));
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    };
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    if (!parser.isSet(out))
        return usage(QStringLiteral("--out is required"));

    demo::GeneratorOptions options;
    options.outputDirectory = parser.value(out);
    options.force = parser.isSet(force);
    bool ok = false;
    // The default "1" always parses; text that is not a whole number sets ok to false and gives a
    // usage error.
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok)
        return usage(QStringLiteral("--seed takes a whole number"));
    if (!demo::parseScale(parser.value(scale), options.scale))
        return usage(QStringLiteral("--scale takes small, default or large"));
    if (parser.isSet(today)) {
        // Qt::ISODate expects yyyy-mm-dd; an impossible day such as 2023-02-30 gives an invalid
        // QDate and therefore a usage error.
        options.today = QDate::fromString(parser.value(today), Qt::ISODate);
        if (!options.today.isValid())
            return usage(QStringLiteral("--today takes a date written yyyy-mm-dd"));
    } else {
        options.today = platform::clock().today();
    }
    // The months of the business as they are lived through, on one line when the output
    // is a terminal, a line a year otherwise; then each database as it is complete.
    const bool terminal = isatty(fileno(stdout)) != 0;
    bool overwriting = false;
    options.monthProgress = [&](const QString& month, int done, int months, long long lines) {
        // Off a terminal, only every twelfth month and the last month print: with 30 months, lines
        // appear at 12, 24 and 30.
        if (!terminal && done % 12 != 0 && done != months)
            return;
        // On a terminal, '\r' rewrites the same line, and the trailing spaces cover a longer
        // previous text. overwriting records that the cursor is left mid-line.
        std::printf(terminal ? "\r%s  %d/%d months  %lld sales lines   " : "%s  %d/%d months  %lld sales lines\n",
                    qPrintable(month), done, months, lines);
        std::fflush(stdout);
        overwriting = terminal;
    };
    options.progress = [&](const QString& database) {
        // Closes a pending '\r' progress line first, so the database name starts on a line of its
        // own.
        if (overwriting)
            std::printf("\n");
        overwriting = false;
        std::printf("%s.sqlite\n", qPrintable(database));
        std::fflush(stdout);
    };

    QElapsedTimer timer;
    timer.start();
    demo::GenerationStatistics statistics;
    // generate fills statistics through this pointer; the object lives on the stack until after
    // the summary line has read it.
    options.statistics = &statistics;
    try {
        const QStringList written = demo::generate(options);
        // Summary uses the number of written databases and the counters generate left in
        // statistics; elapsed milliseconds are shown as seconds with one decimal.
        std::printf("%lld databases, %lld rows, %lld sales lines in %s (%.1f s)\n", static_cast<long long>(written.size()),
                    statistics.rows, statistics.salesLines, qPrintable(options.outputDirectory), timer.elapsed() / 1000.0);
        return 0;
    } catch (const demo::GeneratorError& e) {
        std::fprintf(stderr, "demo-generate: %s\n", qPrintable(e.message()));
        return 1;
    }
}
