// Exports a generated positions table of N lines x 24 fields and reports the
// time, the throughput and the process's peak resident memory. Run the sizes
// on their own to read each one's peak, e.g.
//   bench_workbook --benchmark_filter='ExportWorkbook/100000'
#include "output/TableLineReader.h"
#include "output/WorkbookExport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

using namespace Qt::StringLiterals;

const QString kHeader =
    u"\"Ключевая фраза поиска\";\"Период планирования / финансовый год планирования\";\"План\";\"Позиция\";"
    u"\"Предмет договора/Объект закупки\";\"ОКПД. Код\";\"ОКПД. Наименование\";\"ОКВЭД\";\"Количество\";"
    u"\"Единица измерения\";\"Начальная максимальная цена договора / Объём финансового обеспечения, всего\";"
    u"\"Регион\";\"Планируемая дата / год размещения\";\"Срок исполнения договора\";\"Статус размещения\";"
    u"\"Способ закупки\";\"Участие субъектов малого и среднего предпринимательства\";\"Заказчик\";"
    u"\"ИНН заказчика\";\"Контактное лицо\";\"Телефон\";\"E-mail\";\"Тип плана\";\"Ссылка на план\""_s;

// A line as a harvest run writes it: purchase-plan and plan-schedule lines in
// turn, realistic lengths, numbers in columns 9 and 11.
QString TableLine(int i)
{
    const bool purchasePlan = i % 2 == 0;
    const QString inn = QString::number(7700000000LL + i % 5000);
    QStringList fields = {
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
        QString::number(i % 100000) + u","_s + QString::number(10 + i % 90),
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

void WriteTable(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the table");
    file.write("\xEF\xBB\xBF");
    file.write((kHeader + u"\r\n"_s).toUtf8());
    for (int i = 0; i < lines; ++i)
        file.write((TableLine(i) + u"\r\n"_s).toUtf8());
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void ExportWorkbook(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString table = dir.filePath(u"data1.csv"_s);
    WriteTable(table, lines);
    const double peakBefore = PeakResidentMegabytes();

    for (auto _ : state)
        output::ExportWorkbook(
            dir.path() + u"/"_s, u"data1.csv"_s, [](const QString&) {}, false);

    state.counters["lines"] = lines;
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["table_MB"] = static_cast<double>(QFileInfo(table).size()) / (1024.0 * 1024.0);
    state.counters["xlsx_MB"] =
        static_cast<double>(QFileInfo(dir.filePath(u"data1.xlsx"_s)).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MB_before"] = peakBefore;
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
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
