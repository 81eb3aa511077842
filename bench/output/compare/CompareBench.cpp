// Compares two generated positions tables of N lines each (the new one with a
// changed price in every 100th line, every 100th line gone and N/100 lines
// added) and reports the time, the throughput and the process's peak resident
// memory. Run one size on its own to read its peak, e.g.
//   bench_compare --benchmark_filter='CompareTables/100000'
#include "output/ChangesFile.h"
#include "output/PositionsTable.h"
#include "output/TableComparison.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

using namespace Qt::StringLiterals;

// A line as a harvest run writes it: purchase-plan and plan-schedule lines in
// turn, realistic lengths, twenty positions a plan; priceStep changes the price.
QString TableLine(int i, int priceStep = 0)
{
    const bool purchasePlan = i % 2 == 0;
    const QString inn = QString::number(7700000000LL + i % 5000);
    const QStringList fields = {
        u" "_s + inn,
        purchasePlan ? u"2020"_s : u"2021"_s,
        QString::number(2200000000LL + i / 20),
        QString::number(i % 20 + 1),
        u"Поставка канцелярских товаров и бумаги для офисной техники, партия "_s + QString::number(i),
        u"17.12.14.110"_s,
        purchasePlan ? QString() : u"Бумага для печати"_s,
        purchasePlan ? u" 17.12"_s : u" "_s,
        purchasePlan ? QString::number(i % 1000) : QString(),
        purchasePlan ? u"Штука"_s : QString(),
        QString::number(i % 100000 + priceStep) + u","_s + QString::number(10 + i % 90),
        purchasePlan ? u"Москва"_s : QString(),
        purchasePlan ? u"03.2020"_s : u" 2021"_s,
        purchasePlan ? u"12.2020"_s : u" "_s,
        u"Размещено"_s,
        purchasePlan ? u"Запрос котировок в электронной форме"_s : QString(),
        purchasePlan ? u"Да"_s : QString(),
        u"Государственное бюджетное учреждение 'Учреждение № "_s + QString::number(i % 5000) + u"'"_s,
        inn,
        u"Иванов Иван Иванович"_s,
        purchasePlan ? QString() : u"+7 (495) 123-45-67"_s,
        u"zakupki"_s + QString::number(i % 5000) + u"@example.ru"_s,
        purchasePlan ? u"223-ФЗ"_s : u"44-ФЗ"_s,
        purchasePlan ? u"https://portal.example/epz/orderplan/purchase-plan/card?guid=%1"_s.arg(i)
                     : u"https://portal.example/epz/orderplan/pg2020/general-info.html?plan-number=%1"_s.arg(i),
    };
    return u"\""_s + fields.join(u"\";\""_s) + u"\""_s;
}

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
        WriteLine(oldFile, TableLine(i));
        if (i % 100 == 50)
            continue;  // removed
        WriteLine(newFile, TableLine(i, i % 100 == 0 ? 7 : 0));
    }
    for (int i = lines; i < lines + lines / 100; ++i)
        WriteLine(newFile, TableLine(i));  // added
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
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
    const double peakBefore = PeakResidentMegabytes();

    output::ComparisonCounts counts;
    for (auto _ : state)
        counts = output::compareTables(oldPath, newPath, [](output::LineChange, const QString&, const QList<int>&) {});

    if (counts.changed != lines / 100 || counts.removed != lines / 100 || counts.added != lines / 100)
        state.SkipWithError("the comparison did not find the changes made");
    state.counters["lines"] = lines;
    state.counters["lines/s"] = benchmark::Counter(2.0 * lines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["table_MB"] = Megabytes(oldPath);
    state.counters["peak_rss_MB_before"] = peakBefore;
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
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

}  // namespace

BENCHMARK(CompareTables)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteChangesFile)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
