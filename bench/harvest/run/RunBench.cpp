// A whole harvest run against the demo portal on loopback, interval 0: how many
// requests a second the run itself sustains, and how many TLS handshakes it makes.
// 300 plans under one key phrase, 20 a result page (15 result pages). The
// extraction hooks are replaced: "empty" runs the search alone; "plan_page"
// fetches each plan's page with the paced request (one request a plan, nothing read).
#include "harvest/ConsoleFrontEnd.h"
#include "harvest/uScraper.h"
#include "tests/support/DemoPortal.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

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
        portal = std::make_unique<testsupport::DemoPortal>(QStringList{
            u"--no-builtin-fixtures"_s, u"--fixtures"_s, fixtures.path(), u"--page-size"_s, u"20"_s});
    }
};

Bench& bench()
{
    static Bench instance;
    return instance;
}

void BM_RunAgainstPortal(benchmark::State& state)
{
    Bench& b = bench();
    const bool fetchPlans = state.range(0) != 0;
    double requests = 0;
    double handshakes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.portal->control(u"action=clear-log"_s);
        testsupport::TempFolder folder;
        RunSettings settings = testsupport::portalRunSettings(*b.portal, folder.path());
        settings.makeWorkbook = false;
        ControlSnapshot controls;
        controls.keyLines = {u"zzbench"_s};
        ConsoleFrontEnd frontEnd(nullptr);
        TScraper run(controls, settings, frontEnd);
        run.SetFreeOnTerminate(false);
        TScraper::PlanHandler hook;
        if (fetchPlans) {
            hook = [](RunContext& r, const QString& link, const QString& key) {
                r.RetryLoop(key, [&] { r.PacedFetch(link, u"Загружаем "_s); });
            };
        } else {
            hook = [](RunContext&, const QString&, const QString&) {};
        }
        run.SetPlanHandlers(hook, hook);
        state.ResumeTiming();

        run.start();
        run.WaitForEnd(std::chrono::minutes(10));
        run.wait();

        state.PauseTiming();
        if (run.RunEnd() != TScraper::End::Completed)
            state.SkipWithError("the run did not complete");
        for (const testsupport::PortalRequest& r : b.portal->requests()) {
            requests += 1;
            handshakes += r.handshake() ? 1 : 0;
        }
        state.ResumeTiming();
    }
    state.counters["requests_per_s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
    state.counters["requests_per_run"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["tls_handshakes_per_run"] = benchmark::Counter(handshakes, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_RunAgainstPortal)
    ->ArgName("plan_page")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
