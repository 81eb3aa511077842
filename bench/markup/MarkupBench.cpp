// Throughput of the print-form path: NormaliseTable, the row scan and RowCell
// over every cell, and CleanMarkupText, on generated pages of 1, 4 and 16 MB
// (UTF-8 bytes). Compare the times across sizes for growth.
#include "markup/TableNormaliser.h"
#include "markup/TableRows.h"
#include "markup/uLib.h"

#include "PrintFormPage.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

struct Page {
    QString text;
    qint64 utf8Bytes;
};

// Builds each size on first use and keeps it until the program ends, so the three benchmarks read
// the same text. The returned reference stays valid when other sizes are added, because a std::map
// does not move its elements.
const Page& page(qint64 megabytes)
{
    static std::map<qint64, Page> pages;
    auto it = pages.find(megabytes);
    if (it == pages.end()) {
        QString text = printFormPage(megabytes * 1024 * 1024);
        // Measured, since the generator goes a little past the size asked for, and measured before
        // the text is moved away on the next line.
        const qint64 bytes = text.toUtf8().size();
        it = pages.emplace(megabytes, Page{std::move(text), bytes}).first;
    }
    return it->second;
}

// RowCell takes column numbers from 1. Header and section rows are read with all 14 columns too,
// though their markup has fewer cells.
void normaliseAndRead(benchmark::State& state)
{
    const Page& p = page(state.range(0));
    qint64 cells = 0;
    for (auto _ : state) {
        const QString grid = markup::NormaliseTable(p.text);
        const QStringList rows = markup::tableRows(grid);
        qint64 read = 0;
        for (const QString& row : rows) {
            for (int n = 1; n <= kPrintFormColumns; ++n)
                read += markup::RowCell(row, n).size();
        }
        benchmark::DoNotOptimize(read);
        // Set anew on each pass, not added up: the counter shows the cells of one page.
        cells = qint64(rows.size()) * kPrintFormColumns;
    }
    state.SetBytesProcessed(state.iterations() * p.utf8Bytes);
    state.counters["cells"] = double(cells);
}

// The time by which normaliseAndRead exceeds this one is the cost of cutting rows and cells.
void normaliseOnly(benchmark::State& state)
{
    const Page& p = page(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(markup::NormaliseTable(p.text));
    state.SetBytesProcessed(state.iterations() * p.utf8Bytes);
}

// Cleans the whole page as a single text, not cell by cell.
void cleanMarkupText(benchmark::State& state)
{
    const Page& p = page(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(markup::CleanMarkupText(p.text));
    state.SetBytesProcessed(state.iterations() * p.utf8Bytes);
}

}  // namespace

BENCHMARK(normaliseAndRead)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(normaliseOnly)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(cleanMarkupText)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
