// A whole harvest run against the demo portal on loopback, interval 0: how many
// requests a second the run itself sustains, and how many TLS handshakes it makes.
// 300 plans under one key phrase, 20 a result page (15 result pages). The
// extraction hooks are replaced: "empty" runs the search alone; "plan_page"
// fetches each plan's page with the paced request (one request a plan, nothing read).
// "journal" keeps the run journal (a record synced to disk for each plan, the
// table synced before it) or not.
// client_gap_ms is the run's own time per request as the portal sees it: from
// the last byte of an answer to the arrival of the next request (receiving,
// decoding, cutting the page, logging, pacing check, sending) plus whatever the
// portal's socket holds back after "done"; cpu_ms_per_request is the CPU time
// this process spent per request.
//
// BM_PacedHarvest: a real harvest (both extractions) of the demo customer
// "7530000048" at a pause of one second between requests, as a user would run
// it against the real portal, with and without reusing the customer's page and
// card: requests per plan and the wall time.
#include "harvest/frontend/ConsoleFrontEnd.h"
#include "harvest/run/uScraper.h"
#include "harvest/seam/RetryLoop.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPlans = 300;

void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The portal with kPlans fixture plans, started once for every benchmark.
struct Bench {
    testsupport::TempFolder fixtures;
    std::unique_ptr<testsupport::DemoPortal> portal;

    Bench()
    {
        QByteArray planPage = "<html><body><div class=\"plan\">";
        planPage += QByteArray(4000, 'x');
        planPage += "</div></body></html>";
        for (int i = 0; i < kPlans; ++i) {
            const QString folder = fixtures.file(u"p"_s + QString::number(i));
            QDir().mkpath(folder);
            writeText(folder + u"/fixture.txt"_s,
                      u"kind = purchase-plan\nkey = zzbench\nguid = BENCH%1\nreg-number = %1\nyear = base\n"_s.arg(i)
                          .toUtf8());
            writeText(folder + u"/plan.html"_s, planPage);
        }
        portal = std::make_unique<testsupport::DemoPortal>(
            QStringList{u"--no-builtin-fixtures"_s, u"--fixtures"_s, fixtures.path(), u"--page-size"_s, u"20"_s});
    }
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

Bench& bench()
{
    static Bench instance;
    return instance;
}

void BM_RunAgainstPortal(benchmark::State& state)
{
    Bench& b = bench();
    const bool fetchPlans = state.range(0) != 0;
    const bool journal = state.range(1) != 0;
    double requests = 0;
    double handshakes = 0;
    double gapMs = 0;
    double gaps = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.portal->control(u"action=clear-log"_s);
        testsupport::TempFolder folder;
        harvest::RunSettings settings = testsupport::portalRunSettings(*b.portal, folder.path());
        settings.makeWorkbook = false;
        settings.keepJournal = journal;
        harvest::ControlSnapshot controls;
        controls.keyLines = {u"zzbench"_s};
        harvest::ConsoleFrontEnd frontEnd(nullptr);
        harvest::TScraper run(controls, settings, frontEnd);
        run.setFreeOnTerminate(false);
        harvest::TScraper::PlanHandler hook;
        if (fetchPlans) {
            hook = [](harvest::RunContext& r, const QString& link, const QString& key) {
                harvest::RetryLoop(r, key, [&] { r.PacedFetch(link, u"Загружаем "_s); });
            };
        } else {
            hook = [](harvest::RunContext&, const QString&, const QString&) {};
        }
        run.setPlanHandlers(hook, hook);
        state.ResumeTiming();

        const double cpuBefore = processCpuMs();
        run.start();
        run.waitForEnd(std::chrono::minutes(10));
        run.wait();
        cpuMs += processCpuMs() - cpuBefore;

        state.PauseTiming();
        if (run.runEnd() != harvest::TScraper::End::Completed)
            state.SkipWithError("the run did not complete");
        const QList<testsupport::PortalRequest> log = b.portal->requests();
        for (qsizetype i = 0; i < log.size(); ++i) {
            requests += 1;
            handshakes += log[i].handshake() ? 1 : 0;
            if (i > 0) {
                gapMs += static_cast<double>(log[i].arrivalMs - log[i - 1].doneMs);
                gaps += 1;
            }
        }
        state.ResumeTiming();
    }
    state.counters["requests_per_s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
    state.counters["requests_per_run"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["tls_handshakes_per_run"] = benchmark::Counter(handshakes, benchmark::Counter::kAvgIterations);
    state.counters["client_gap_ms"] = gaps > 0 ? gapMs / gaps : 0;
    // The run's whole process CPU time (TLS included) per request; the portal is another process.
    state.counters["cpu_ms_per_request"] = requests > 0 ? cpuMs / requests : 0;
}

BENCHMARK(BM_RunAgainstPortal)
    ->ArgNames({"plan_page", "journal"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The built-in demo world, started once.
testsupport::DemoPortal& demoWorld()
{
    static testsupport::DemoPortal portal;
    return portal;
}

void BM_PacedHarvest(benchmark::State& state)
{
    testsupport::DemoPortal& portal = demoWorld();
    const bool reuse = state.range(0) != 0;
    double requests = 0;
    double plans = 0;
    for (auto _ : state) {
        state.PauseTiming();
        portal.control(u"action=clear-log"_s);
        testsupport::TempFolder folder;
        harvest::RunSettings settings = testsupport::portalRunSettings(portal, folder.path());
        settings.makeWorkbook = false;
        settings.reusePages = reuse;
        harvest::ControlSnapshot controls;
        controls.keyLines = {u"7530000048"_s};
        controls.yearFrom = 0;
        controls.yearTo = 0;
        controls.intervalSeconds = 1;
        harvest::ConsoleFrontEnd frontEnd(nullptr);
        harvest::TScraper run(controls, settings, frontEnd);
        run.setFreeOnTerminate(false);
        state.ResumeTiming();

        run.start();
        run.waitForEnd(std::chrono::minutes(10));
        run.wait();

        state.PauseTiming();
        if (run.runEnd() != harvest::TScraper::End::Completed)
            state.SkipWithError("the run did not complete");
        for (const testsupport::PortalRequest& r : portal.requests()) {
            if (r.target.startsWith(u"/epz/orderplan/search/"_s))
                continue;
            requests += 1;
            plans += r.target.contains(u"/card/common-info.html?"_s) || r.target.contains(u"/general-info.html?"_s);
        }
        state.ResumeTiming();
    }
    state.counters["plans"] = benchmark::Counter(plans, benchmark::Counter::kAvgIterations);
    state.counters["requests_per_plan"] = plans > 0 ? requests / plans : 0;
}

BENCHMARK(BM_PacedHarvest)->ArgName("reuse")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
