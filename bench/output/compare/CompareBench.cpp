// Compares two generated positions tables of N lines each (the new one with a
// changed price in every 100th line, every 100th line gone and N/100 lines
// added) and reports the time, the throughput and the process's peak resident
// memory. Run one size on its own to read its peak, e.g.
//   bench_compare --benchmark_filter='CompareTables/100000'
// RefuseLineWithoutBreak times the refusal of a 1000 MB file without a line
// break (run it on its own, too, to read its peak).
#include "GeneratedTable.h"
#include "output/ChangesFile.h"
#include "output/PositionsTable.h"
#include "output/TableComparison.h"
#include "platform/Failure.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace Qt::StringLiterals;

void WriteLine(QFile& file, const QString& line)
{
    file.write((line + u"\r\n"_s).toUtf8());
}

void OpenTable(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the table");
    file.write("\xEF\xBB\xBF");
    WriteLine(file, output::headerLine());
}

// The old table of lines lines, and the new one made from it.
void WriteTables(const QString& oldPath, const QString& newPath, int lines)
{
    QFile oldFile(oldPath);
    QFile newFile(newPath);
    OpenTable(oldFile);
    OpenTable(newFile);
    for (int i = 0; i < lines; ++i) {
        WriteLine(oldFile, benchsupport::generatedTableLine(i));
        if (i % 100 == 50)
            continue;  // removed
        WriteLine(newFile, benchsupport::generatedTableLine(i, i % 100 == 0 ? 7 : 0));
    }
    for (int i = lines; i < lines + lines / 100; ++i)
        WriteLine(newFile, benchsupport::generatedTableLine(i));  // added
}

double Megabytes(const QString& path)
{
    return static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// The comparison alone: both tables read, the old one indexed, nothing written.
void CompareTables(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString oldPath = dir.filePath(u"data1.csv"_s);
    const QString newPath = dir.filePath(u"data2.csv"_s);
    WriteTables(oldPath, newPath, lines);
    const double peakBefore = benchsupport::peakResidentMegabytes();

    output::ComparisonCounts counts;
    for (auto _ : state)
        counts = output::compareTables(oldPath, newPath, [](output::LineChange, const QString&, const QList<int>&) {});

    if (counts.changed != lines / 100 || counts.removed != lines / 100 || counts.added != lines / 100)
        state.SkipWithError("the comparison did not find the changes made");
    state.counters["lines"] = lines;
    state.counters["lines/s"] = benchmark::Counter(2.0 * lines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["table_MB"] = Megabytes(oldPath);
    state.counters["peak_rss_MB_before"] = peakBefore;
    state.counters["peak_rss_MB"] = benchsupport::peakResidentMegabytes();
}

// The whole step of a run: the comparison and the changes file written.
void WriteChangesFile(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString oldPath = dir.filePath(u"data1.csv"_s);
    const QString newPath = dir.filePath(u"data2.csv"_s);
    WriteTables(oldPath, newPath, lines);

    for (auto _ : state)
        output::writeChangesFile(oldPath, newPath, dir.filePath(u"changes-1.csv"_s));

    state.counters["lines/s"] = benchmark::Counter(2.0 * lines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["changes_MB"] = Megabytes(dir.filePath(u"changes-1.csv"_s));
}

// A table of about 1 GB without a line break (a sparse file of zero bytes):
// refused once its first line passes the line bound, without reading the rest.
void RefuseLineWithoutBreak(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString hugePath = dir.filePath(u"huge.csv"_s);
    QFile huge(hugePath);
    if (!huge.open(QIODevice::WriteOnly) || !huge.resize(qint64(1000) * 1024 * 1024))
        qFatal("cannot make the large file");
    huge.close();
    const double peakBefore = benchsupport::peakResidentMegabytes();
    bool refused = true;
    for (auto _ : state) {
        try {
            output::PositionsTableReader reader(hugePath);
            refused = false;
        } catch (const platform::Failure&) {
        }
    }
    if (!refused)
        state.SkipWithError("the file was not refused");
    state.counters["file_MB"] = Megabytes(hugePath);
    state.counters["peak_rss_MB_before"] = peakBefore;
    state.counters["peak_rss_MB"] = benchsupport::peakResidentMegabytes();
}

}  // namespace

BENCHMARK(RefuseLineWithoutBreak)->Unit(benchmark::kMillisecond);
BENCHMARK(CompareTables)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteChangesFile)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
