// Generation of the demo servers at the default and the large scale: rows and invoice
// lines written a second, and the size of the servers' directory. One generation per
// run (the large one takes minutes); run one of them with --benchmark_filter=default.
#include "demo/generator/Generator.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

qint64 sizeOf(const QString& dir)
{
    qint64 bytes = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

void Generate(benchmark::State& state, demo::Scale scale)
{
    demo::GenerationStatistics statistics;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            throw std::runtime_error("no temporary directory");
        demo::GeneratorOptions options;
        options.outputDirectory = dir->filePath(QStringLiteral("servers"));
        options.seed = 1;
        options.scale = scale;
        options.today = QDate(2026, 12, 13);
        options.statistics = &statistics;
        state.ResumeTiming();

        demo::generate(options);

        state.PauseTiming();
        bytes = sizeOf(options.outputDirectory);
        dir.reset();  // removing gigabytes is not the generator's time
        state.ResumeTiming();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(statistics.rows));
    state.counters["sales_lines"] = benchmark::Counter(static_cast<double>(statistics.salesLines));
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(statistics.rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["sales_lines_per_s"] =
        benchmark::Counter(static_cast<double>(statistics.salesLines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["directory_MB"] = benchmark::Counter(static_cast<double>(bytes) / (1024.0 * 1024.0));
}

}  // namespace

BENCHMARK_CAPTURE(Generate, default, demo::Scale::Default)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(Generate, large, demo::Scale::Large)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
