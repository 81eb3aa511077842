// Extraction of one big print form, from the fetched page to the written lines,
// with a run that serves the pages from memory and writes a real table file.
// Reports bytes of print form per second and lines per second; the sizes grow
// by four so that the growth shows whether the work stays linear.

#include "harvest/extraction/PlanSchedule.h"
#include "harvest/extraction/PurchasePlan.h"
#include "harvest/seam/RunContext.h"
#include "output/PositionsTable.h"

#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Pages are looked up by their exact address, so these links, the hrefs inside the generated pages
// and the addresses given to serve() must agree character for character.
const QString kPortal = u"https://portal.bench"_s;
const QString kScheduleLink = kPortal + u"/epz/orderplan/pg2020/general-info.html?plan-number=202203730000123"_s;
const QString kPurchaseLink = kPortal + u"/epz/orderplan/purchase-plan/card/info.html?guid=G-1&regNumber=2210001"_s;

// Serves pages from memory; every request succeeds at once.
class MemoryRun : public harvest::RunContext {
public:
    // The folder is kept as given; RunExtraction ends it with a slash before passing it in.
    explicit MemoryRun(const QString& folder)
    {
        m_settings.portalBase = kPortal;
        m_settings.folder = folder;
    }

    // Serving the same address twice replaces the earlier page.
    void serve(const QString& url, const QByteArray& body) { m_pages.insert(url, body); }
    void openTable(qint32 tick) { m_table.OpenPositionsTable(m_settings.folder, tick, {}); }
    qint64 lines() const { return m_lines; }

    // No pause is made and the second argument is ignored, so pacing adds nothing to the measured
    // time.
    QString PacedFetch(const QString& url, const QString&) override { return FetchPage(url); }
    // The raw bytes go into m_body before they are decoded, so lastBody() afterwards gives the
    // undecoded form of the same page. An address that was not served yields an empty page, while
    // lastStatus() still says 200: a mistyped link shows up as missing lines, not as a failed
    // request.
    QString FetchPage(const QString& url) override
    {
        m_body = m_pages.value(url);
        return QString::fromUtf8(m_body);
    }
    // A reference to the one buffer: the next fetch replaces what it shows.
    const QByteArray& lastBody() const override { return m_body; }
    long lastStatus() const override { return 200; }
    void AppendLog(const QString&) override {}
    void reportResult(const QString&) override {}
    void stepProgress() override {}
    output::PositionsTable& table() override { return m_table; }
    // Counts calls, one line each; the line counters of the benchmark rest on this alone. It is
    // not reset between passes.
    void setPositionsWritten() override { ++m_lines; }
    const harvest::ControlSnapshot& controls() const override { return m_controls; }
    const harvest::RunSettings& settings() const override { return m_settings; }
    harvest::LoadedPages& loadedPages() override { return m_loadedPages; }
    harvest::RunCounters& counters() override { return m_counters; }
    bool isTerminated() const override { return false; }
    void pauseAfterFailure() override {}

private:
    harvest::RunSettings m_settings;
    harvest::ControlSnapshot m_controls;
    harvest::LoadedPages m_loadedPages;
    harvest::RunCounters m_counters;
    output::PositionsTable m_table;
    QHash<QString, QByteArray> m_pages;
    QByteArray m_body;
    qint64 m_lines = 0;
};

// The href leads on to kCard: with kPortal in front it is the address under which RunExtraction
// serves the card.
const QByteArray kCustomerPage =
    "<html><span>УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ</span><a href=\"/epz/organization/card.html?id=1\">x</a></html>";
// The number 7701234567 is also the key RunExtraction hands to the extraction and a part of each
// position's long code in the schedule form.
const QByteArray kCard =
    "<div>ИНН</div><div>7701234567</div><span>Контактное лицо</span><span>Иванов И.И.</span>"
    "<span>Телефон</span><span>+7 495 1234567</span>"
    "<span>Контактный адрес электронной почты</span><span>a@b.ru</span>";

// A plan-schedule print form as the portal writes it: styled cells, the
// columns the extraction reads and the further amount and organiser columns it
// does not, every fifth position with three codes, a total row and a row after it.
QByteArray SchedulePrintForm(int positions)
{
    // Two small tables stand before the positions table, so that is the third on the page. Its
    // header covers 13 columns: six cells with rowspan, plus 2 and 5 under the colspans, whose
    // names fill the second header row. The row numbered № and 1 to 12 has 13 cells as well.
    QByteArray page =
        "<html><head><style>td { border: 1px solid; }</style></head><body>\n"
        "<table class=\"header\"><tr><td>ПЛАН-ГРАФИК</td></tr></table><br>\n"
        "<table class=\"info\"><tr><td>Сведения</td></tr></table><br>\n"
        "<table class=\"positions\" border=\"1\" cellpadding=\"2\">\n<thead>\n<tr>"
        "<th rowspan=\"2\">№ п/п</th><th rowspan=\"2\">ИКЗ</th><th colspan=\"2\">Объект закупки</th>"
        "<th rowspan=\"2\">Наименование</th><th rowspan=\"2\">Год</th><th colspan=\"5\">Объём</th>"
        "<th rowspan=\"2\">Обсуждение</th><th rowspan=\"2\">Организатор</th></tr>\n"
        "<tr><th>код</th><th>наименование</th><th>всего</th><th>текущий</th><th>первый</th>"
        "<th>второй</th><th>последующие</th></tr>\n</thead>\n<tbody>\n"
        "<tr><td>№</td><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td><td>6</td><td>7</td><td>8</td>"
        "<td>9</td><td>10</td><td>11</td><td>12</td></tr>\n";
    // The long attributes are repeated in each cell on purpose of size: much of the page is markup
    // that has to be skipped to reach the text.
    const QByteArray cell = "<td style=\"text-align: left; vertical-align: top; padding: 2px;\" class=\"cell\">";
    const QByteArray amount = "<td style=\"text-align: right; vertical-align: top;\" class=\"amount\">";
    for (int i = 1; i <= positions; ++i) {
        // Padded to five digits inside the long code, so position 42 gives 00042 and the code
        // stays 34 digits long up to position 99999.
        const QByteArray n = QByteArray::number(i);
        // Of 1000 positions, 200 have three codes and 800 have one, 1400 codes in all. The three
        // codes and three names are parted by <br>, with a trailing <br>, an &nbsp; and a line
        // break thrown in among them.
        const bool multi = i % 5 == 0;
        page += "<tr class=\"row\">" + cell + n + "</td>" + cell + "2237701234567770101001" + n.rightJustified(5, '0') +
                "0000244</td>" + cell +
                (multi ? QByteArray("17.12.14.110<br>17.23.13.191<br>&nbsp;22.29.25.000<br>")
                       : QByteArray("26.20.11.110")) +
                "</td>" + cell +
                (multi ? QByteArray("Бумага&nbsp;офисная<br><span>Тетради</span>\n  школьные<br>Канцелярские товары")
                       : QByteArray("Компьютеры портативные массой не более 10 кг")) +
                "</td>" + cell + "Поставка &laquo;товаров&raquo; для обеспечения государственных нужд, позиция " + n +
                "</td>" + cell + "2022</td>" + amount + "1 234 567.89</td>" + amount + "1 234 567.89</td>" + amount +
                "0.00</td>" + amount + "0.00</td>" + amount + "0.00</td>" + cell + "Нет</td>" + cell +
                "Государственное казённое учреждение &laquo;Организатор закупок&raquo;</td></tr>\n";
    }
    // The total row fills the 13 columns with a colspan of 4 and nine cells, its 999 under the
    // first amount column. The row after it has only 7 cells but carries text in the code column,
    // so it resembles a position.
    page +=
        "<tr class=\"total\"><td colspan=\"4\">Всего для осуществления закупок</td><td></td><td></td>"
        "<td>999</td><td></td><td></td><td></td><td></td><td></td><td></td></tr>\n"
        "<tr><td>x</td><td>после итога</td><td>1.1</td><td></td><td></td><td></td><td></td></tr>\n"
        "</tbody>\n</table>\n</body></html>\n";
    return page;
}

QByteArray SchedulePlanPage()
{
    // Both hrefs, with kPortal in front, are addresses that RunExtraction serves: the print form
    // given by BM_PlanSchedule and the customer's page.
    return "<a href=\"/epz/orderplan/os/printForm/view.html?printFormId=777\">pf</a><h2>Сведения о плане-графике</h2>"
           "<span>Финансовый год планирования</span><span>2022</span><span>Статус</span><span>Утвержден</span>"
           "<span>Наименование Заказчика</span><span><a href=\"/epz/organization/view.html?id=1\">МБОУ</a></span>";
}

// A purchase-plan print form with 14 cells a position and a small-business table.
QByteArray PurchasePrintForm(int positions)
{
    // This positions table has no header rows; its first row is already position 1.
    QByteArray page =
        "<html><body>\n<table class=\"t\"><tr><td>План</td></tr></table><br><br>\n"
        "<table class=\"positions\" border=\"1\">\n";
    const QByteArray cell = "<td style=\"text-align: left; vertical-align: top;\" class=\"cell\">";
    // Filled in the same loop as the positions but kept apart, because its table may only begin
    // once the positions table is closed.
    QByteArray smallBusiness =
        "<h3>Участие субъектов малого и среднего предпринимательства в закупках</h3>\n"
        "<table class=\"smb\">\n";
    for (int i = 1; i <= positions; ++i) {
        const QByteArray n = QByteArray::number(i);
        page += "<tr>" + cell + n + "</td>" + cell + "62.01</td>" + cell + "62.01.11.000</td>" + cell +
                "Поставка&nbsp;программного обеспечения, позиция " + n + "</td>" + cell + "-</td>" + cell + "796</td>" +
                cell + "Штука</td>" + cell + "1 500.00</td>" + cell + "45000000000</td>" + cell + "Москва</td>" + cell +
                "1 234 567.89 Российский рубль</td>" + cell + "03.2021</td>" + cell + "12.2021</td>" + cell +
                "Запрос&nbsp;котировок</td></tr>\n";
        if (i % 3 == 0)
            smallBusiness += "<tr><td>" + n + "</td><td>Поставка</td><td>62.01.11.000</td></tr>\n";
    }
    page += "</table>\n" + smallBusiness + "</table>\n</body></html>\n";
    return page;
}

QByteArray PurchasePlanPage()
{
    // Unlike the schedule page, this one has no link to its print form; the form is served under
    // an address with the guid G-1, the one in kPurchaseLink.
    return "<div>Период планирования</div><div>2021</div><div>Статус размещения</div><div>Размещен</div>"
           "<div>Наименование организации</div><div>ГБУ</div>"
           "<div>Заказчик</div><div><a href=\"/epz/organization/view.html?id=1\">ГБУ</a></div>";
}

// Extract is called with the run, the plan's link and the customer number. The pages are generated
// by the caller before the timed loop, so making them is not measured.
template <typename Extract>
void RunExtraction(benchmark::State& state, const QString& link, const QString& printFormUrl,
                   const QByteArray& planPage, const QByteArray& printForm, Extract extract)
{
    // Declared before the run so that it is destroyed after it: the table object is gone before
    // its folder is removed.
    QTemporaryDir dir;
    MemoryRun run(dir.path() + u"/"_s);
    run.serve(link, planPage);
    run.serve(printFormUrl, printForm);
    run.serve(kPortal + u"/epz/organization/view.html?id=1"_s, kCustomerPage);
    run.serve(kPortal + u"/epz/organization/card.html?id=1"_s, kCard);

    qint32 tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new tick for each pass, with the clock stopped, so opening the file stays out of the
        // result.
        run.openTable(++tick);  // a fresh table file for every pass
        state.ResumeTiming();
        extract(run, link, u"7701234567"_s);
    }
    run.table().ClosePositionsTable();
    // Only the print form is counted, not the small plan, customer and card pages fetched along
    // with it.
    state.SetBytesProcessed(state.iterations() * printForm.size());
    // The count covers all passes and is divided by the measured time. The next counter divides it
    // by the passes instead: 4200 lines in 3 passes would show as 1400.
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(run.lines()), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(run.lines() / state.iterations());
    state.counters["MB"] = static_cast<double>(printForm.size()) / 1e6;
    // The growth is fitted against the number of positions, not the bytes.
    state.SetComplexityN(state.range(0));
}

void BM_PlanSchedule(benchmark::State& state)
{
    // The printFormId must stay the one in SchedulePlanPage, or the form would be looked up under
    // an address with no page.
    RunExtraction(state, kScheduleLink, kPortal + u"/epz/orderplan/os/printForm/view.html?printFormId=777"_s,
                  SchedulePlanPage(), SchedulePrintForm(static_cast<int>(state.range(0))),
                  harvest::ExtractPlanSchedule);
}

void BM_PurchasePlan(benchmark::State& state)
{
    // The guid must stay the one in kPurchaseLink.
    RunExtraction(state, kPurchaseLink, kPortal + u"/epz/orderplan/purchase-plan/printForm/viewXml.html?guid=G-1"_s,
                  PurchasePlanPage(), PurchasePrintForm(static_cast<int>(state.range(0))),
                  harvest::ExtractPurchasePlan);
}

// The table writing alone: lines of 24 short fields, each field one write.
void BM_TableLines(benchmark::State& state)
{
    QTemporaryDir dir;
    output::PositionsTable table;
    // One file takes the lines of all iterations, so it grows as long as the benchmark runs.
    table.OpenPositionsTable(dir.path() + u"/"_s, 1, {});
    const QString value = u"Поставка товаров 12345"_s;
    for (auto _ : state) {
        // Fields 1 to 23 are written here and the 24th by WriteLastField. The first flag is true
        // only for field 1, the second for all but field 8.
        for (int column = 1; column <= 23; ++column)
            table.WriteField(value, column == 1, column != 8);
        table.WriteLastField(kScheduleLink);
    }
    table.ClosePositionsTable();
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_TableLines);
// Range takes both ends and the powers of 4 between them: 1000, 1024, 4096 and 16000 positions.
// Complexity() then fits a growth curve to the times.
BENCHMARK(BM_PlanSchedule)->RangeMultiplier(4)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PurchasePlan)->RangeMultiplier(4)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
