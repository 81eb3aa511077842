// Exports a generated positions table of N lines x 24 fields and reports the
// time, the throughput and the process's peak resident memory. Run the sizes
// on their own to read each one's peak, e.g.
//   bench_workbook --benchmark_filter='ExportWorkbook/100000'
#include "GeneratedTable.h"
#include "output/PositionsTable.h"
#include "output/TableLineReader.h"
#include "output/WorkbookExport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace Qt::StringLiterals;

void WriteTable(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the table");
    file.write("\xEF\xBB\xBF");
    file.write((output::headerLine() + u"\r\n"_s).toUtf8());
    for (int i = 0; i < lines; ++i)
        file.write((benchsupport::generatedTableLine(i) + u"\r\n"_s).toUtf8());
}

void ExportWorkbook(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString table = dir.filePath(u"data1.csv"_s);
    WriteTable(table, lines);
    const double peakBefore = benchsupport::peakResidentMegabytes();

    for (auto _ : state)
        output::ExportWorkbook(
            dir.path() + u"/"_s, u"data1.csv"_s, [](const QString&) {}, false);

    state.counters["lines"] = lines;
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["table_MB"] = static_cast<double>(QFileInfo(table).size()) / (1024.0 * 1024.0);
    state.counters["xlsx_MB"] =
        static_cast<double>(QFileInfo(dir.filePath(u"data1.xlsx"_s)).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB_before"] = peakBefore;
    state.counters["peak_rss_MB"] = benchsupport::peakResidentMegabytes();
}

// The reading and the row conversion alone, without the workbook: the share of
// the export that is ours rather than the workbook library's.
void ReadAndConvertTable(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString table = dir.filePath(u"data1.csv"_s);
    WriteTable(table, lines);
    const QString separator = output::tableDecimalSeparator();

    for (auto _ : state) {
        output::TableLineReader reader(table);
        QString line;
        while (reader.readLine(line))
            benchmark::DoNotOptimize(output::convertTableLine(line, separator));
    }
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(ReadAndConvertTable)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(ExportWorkbook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
