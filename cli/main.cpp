// plan-harvester-cli: the harvest run without a window, for servers and
// schedulers. See HelpText() for the command line.

#include "cli/CommandLine.h"
#include "cli/CompareRun.h"
#include "cli/ExitStatus.h"
#include "cli/KeyList.h"
#include "cli/ResumeRun.h"
#include "cli/RunInputs.h"
#include "cli/StopSignals.h"
#include "cli/TerminalFrontEnd.h"
#include "harvest/frontend/FrontEndTexts.h"
#include "harvest/run/uScraper.h"
#include "harvest/seam/ControlSnapshot.h"
#include "harvest/seam/RunSettings.h"
#include "platform/Terminal.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = u"plan-harvester-cli"_s;
// How often the main thread looks for a stop signal.
constexpr std::chrono::milliseconds kStopPoll{50};

void print(std::FILE* stream, const QString& text)
{
    platform::writeText(stream, text);
}

int usageFailure(const QString& message)
{
    print(stderr, kProgram + u": "_s + message + u"\nTry '"_s + kProgram + u" --help' for more information.\n"_s);
    return cli::kUsage;
}

// The output folder, absolute, with '/' at its end. A missing folder is
// created; when that fails the run still starts and reports the failure to
// create its table in its own log (exit status 1), after a note here.
QString outputFolder(const QString& given)
{
    const QString folder = QDir::cleanPath(QDir(given.isEmpty() ? u"."_s : given).absolutePath());
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        print(stderr, kProgram + u": cannot create the folder \""_s + QDir::toNativeSeparators(folder) + u"\"\n"_s);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The last line on standard error: how the run ended, what it wrote, what it
// found wrong and where its report is.
QString summaryLine(harvest::TScraper::End end, const harvest::TScraper::Check& check, const QString& folder)
{
    QString text = kProgram + u": "_s + harvest::runEndWords(end);
    if (end == harvest::RunEnd::Completed && check.dataMissing)
        text += u", data missing"_s;
    text += u": "_s + QString::number(check.lines) + (check.lines == 1 ? u" line, "_s : u" lines, "_s);
    if (check.warnings == 0)
        text += u"no warnings"_s;
    else
        text += QString::number(check.warnings) +
                (check.warnings == 1 ? u" warning (see the log)"_s : u" warnings (see the log)"_s);
    if (!check.reportFile.isEmpty())
        text += u"; report "_s + QDir::toNativeSeparators(folder + check.reportFile);
    return text + u"\n"_s;
}

// Runs the harvest to its end and returns the exit status. The main thread
// only watches for stop signals: the run reports on its own thread, and its
// end is learnt through the run's own wait (standard primitives), not through
// an event loop.
int runHarvest(const harvest::ControlSnapshot& controls, const harvest::RunSettings& settings,
               const cli::Options& options, const std::optional<harvest::JournalState>& resume,
               const harvest::TScraper::TableStep& tableStep)
{
    cli::TerminalFrontEnd frontEnd(stdout, platform::isTerminal(stderr) ? stderr : nullptr);
    frontEnd.setQuiet(options.quiet);

    cli::StopSignals stopSignals;
#ifdef SIGPIPE
    // A reader of standard output that goes away (| head) must not kill the
    // run: its lines are lost, the run still ends through its cleanup.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    // A file-size limit must not kill the run: the write past it fails with
    // its reason (EFBIG) and the run ends through its cleanup, with its report
    // and its log.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    harvest::TScraper run(controls, settings, frontEnd);
    run.setFreeOnTerminate(false);
    if (resume)
        run.continueFrom(*resume);
    run.setTableStep(tableStep);

    run.start();
    while (!run.waitForEnd(kStopPoll)) {
        if (stopSignals.takeRequest()) {
            run.setTerminated();
            frontEnd.addStopLine();
        }
    }
    run.wait();
    frontEnd.finish();
    const harvest::TScraper::Check check = run.check();
    if (!options.quiet)
        print(stderr, summaryLine(run.runEnd(), check, settings.folder));
    // A log that could not be saved whole, or a report that could not be
    // written, is a failure, however the run ended.
    const int status = cli::exitStatusFor(run.runEnd(), check, options.strict);
    const bool recordsWritten = run.logSaved() && !check.reportFile.isEmpty();
    return status == cli::kCompleted && !recordsWritten ? int{cli::kFailed} : status;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    QCoreApplication::setApplicationVersion(QStringLiteral(PH_VERSION));

    const platform::Outcome<cli::Options> parsed =
        cli::parseCommandLine(QCoreApplication::arguments().mid(1), QDate::currentDate().year());
    if (!parsed)
        return usageFailure(parsed.error());
    const cli::Options& options = parsed.value();

    switch (options.action) {
        case cli::Options::Action::Help:
            print(stdout, cli::helpText());
            return cli::kCompleted;
        case cli::Options::Action::Version:
            print(stdout, kProgram + u" "_s + QCoreApplication::applicationVersion() + u"\n"_s);
            return cli::kCompleted;
        case cli::Options::Action::Run:
            break;
    }

    // --compare OLD --to NEW compares two tables and harvests nothing.
    if (!options.compareTo.isEmpty())
        return cli::compareTables(options, stdout, stderr);
    const platform::Outcome<harvest::TScraper::TableStep> comparison = cli::harvestComparison(options);
    if (!comparison) {
        print(stderr, kProgram + u": "_s + comparison.error() + u"\n"_s);
        return cli::kUsage;
    }

    harvest::RunSettings settings = harvest::RunSettings::fromEnvironment();
    if (!settings.refusal.isEmpty()) {
        print(stderr, kProgram + u": "_s + settings.refusal + u"\n"_s);
        return cli::kUsage;
    }
    settings.makeWorkbook = options.makeWorkbook;
    settings.openWorkbook = options.openWorkbook;

    if (!options.resumeTable.isEmpty()) {
        const platform::Outcome<cli::ResumeRun> resume = cli::resumeRun(options);
        if (!resume) {
            print(stderr, kProgram + u": "_s + resume.error() + u"\n"_s);
            return cli::kUsage;
        }
        // The run continues against the portal it harvested, or not at all.
        const platform::Outcome<> portal = harvest::samePortal(resume.value().state, settings.portalBase);
        if (!portal) {
            print(stderr, kProgram + u": прерванный сбор не продолжить: "_s + portal.error() + u"\n"_s);
            return cli::kUsage;
        }
        settings.folder = resume.value().folder;
        return runHarvest(
            resume.value().controls, settings, options, resume.value().state,
            cli::harvestTableStep(options, comparison.value(), resume.value().controls, settings.portalBase));
    }

    const platform::Outcome<harvest::ControlSnapshot> controls = cli::runSnapshot(options);
    if (!controls)
        return usageFailure(controls.error());
    // As the window: a list without a phrase starts no run.
    if (cli::isBlankList(controls.value().keyLines))
        return usageFailure(harvest::emptyKeyListMessage());

    settings.folder = outputFolder(options.folder);
    return runHarvest(controls.value(), settings, options, std::nullopt,
                      cli::harvestTableStep(options, comparison.value(), controls.value(), settings.portalBase));
}
