// Cutting the entry blocks out of one result page: throughput and growth with
// the page's size. The literal cut-the-front loop is quadratic in the number of
// blocks; CutEntryLinks must stay linear.
#include "harvest/search/ResultPage.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Each entry gets its own guid and number, so no two links are alike: entry 7 has guid=7 and
// regNumber=22300000007. The & in the link is written as &amp;, as it stands in HTML source.
QString resultPage(int entries)
{
    QString page = u"<html><div class=\"search-results__total\">"_s + QString::number(entries) + u" записей</div>"_s;
    for (int i = 0; i < entries; ++i) {
        page +=
            u"<div class=\"search-registry-entry-block box-shadow-search-input\">"
            u"<div class=\"registry-entry__header\"><div class=\"registry-entry__header-mid__number\">"
            u"<a href=\"/epz/orderplan/purchase-plan/card/common-info.html?guid="_s +
            QString::number(i) + u"&amp;regNumber=2230000000"_s + QString::number(i) +
            u"\" target=\"_blank\">№ 2230000000</a></div></div><div class=\"registry-entry__body\">"
            u"Заказчик: ГОСУДАРСТВЕННОЕ БЮДЖЕТНОЕ УЧРЕЖДЕНИЕ — план закупки товаров, работ, услуг на "
            u"2024 год и плановый период</div></div>"_s;
    }
    return page + u"<ul class=\"pages\"><li class=\"page\"><a class=\"page__link_active\">1</a></li></ul></html>"_s;
}

// The page is built once, outside the timed loop.
void BM_CutEntryLinks(benchmark::State& state)
{
    const QString page = resultPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        harvest::EntryLinks links = harvest::cutEntryLinks(page, u"https://portal.test"_s);
        benchmark::DoNotOptimize(links);
    }
    // QString holds two bytes per UTF-16 unit, so this is the rate over the text in memory, not
    // over the UTF-8 form of the page.
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
    // Fitted against the page's length, not the number of entries; the two grow nearly in step.
    state.SetComplexityN(page.size());
    state.counters["page_chars"] = static_cast<double>(page.size());
}

// Runs with 500, 1024, 4096, 16384 and 32000 entries.
BENCHMARK(BM_CutEntryLinks)->RangeMultiplier(4)->Range(500, 32000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
