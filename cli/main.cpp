// plan-harvester-cli: the harvest run without a window, for servers and
// schedulers. See HelpText() for the command line.

#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "cli/KeyList.h"
#include "cli/RunInputs.h"
#include "cli/StopSignals.h"
#include "cli/TerminalFrontEnd.h"
#include "harvest/ControlSnapshot.h"
#include "harvest/RunSettings.h"
#include "harvest/uScraper.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <variant>

#ifdef Q_OS_WIN
#include <io.h>
#define PH_ISATTY _isatty
#define PH_FILENO _fileno
#else
#include <unistd.h>
#define PH_ISATTY isatty
#define PH_FILENO fileno
#endif

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = u"plan-harvester-cli"_s;
// How often the main thread looks for a stop signal.
constexpr std::chrono::milliseconds kStopPoll{50};

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int UsageFailure(const QString& message)
{
    Print(stderr, kProgram + u": "_s + message + u"\nTry '"_s + kProgram + u" --help' for more information.\n"_s);
    return cli::kUsage;
}

// The output folder, absolute, with '/' at its end. A missing folder is
// created; when that fails the run still starts and reports the failure to
// create its table in its own log (exit status 1), after a note here.
QString OutputFolder(const QString& given)
{
    const QString folder = QDir::cleanPath(QDir(given.isEmpty() ? u"."_s : given).absolutePath());
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        Print(stderr, kProgram + u": cannot create the folder \""_s + QDir::toNativeSeparators(folder) + u"\"\n"_s);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Runs the harvest to its end and returns the exit status. The main thread
// only watches for stop signals: the run reports on its own thread, and its
// end is learnt through the run's own wait (standard primitives), not through
// an event loop.
int Harvest(const ControlSnapshot& controls, const RunSettings& settings, bool quiet)
{
    const bool barOnTerminal = PH_ISATTY(PH_FILENO(stderr)) != 0;
    TerminalFrontEnd frontEnd(stdout, barOnTerminal ? stderr : nullptr);
    frontEnd.setQuiet(quiet);

    StopSignals stopSignals;
#ifdef SIGPIPE
    // A reader of standard output that goes away (| head) must not kill the
    // run: its lines are lost, the run still ends through its cleanup.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    TScraper run(controls, settings, frontEnd);
    run.SetFreeOnTerminate(false);

    run.start();
    while (!run.WaitForEnd(kStopPoll)) {
        if (stopSignals.takeRequest()) {
            run.Terminate();
            frontEnd.addStopLine();
        }
    }
    run.wait();
    frontEnd.finish();
    return cli::ExitStatusFor(run.RunEnd());
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    QCoreApplication::setApplicationVersion(QStringLiteral(PH_VERSION));

    const cli::ParseResult parsed =
        cli::ParseCommandLine(QCoreApplication::arguments().mid(1), QDate::currentDate().year());
    if (const auto* error = std::get_if<cli::UsageError>(&parsed))
        return UsageFailure(error->message);
    const cli::Options& options = std::get<cli::Options>(parsed);

    switch (options.action) {
        case cli::Options::Action::Help:
            Print(stdout, cli::HelpText());
            return cli::kCompleted;
        case cli::Options::Action::Version:
            Print(stdout, kProgram + u" "_s + QCoreApplication::applicationVersion() + u"\n"_s);
            return cli::kCompleted;
        case cli::Options::Action::Run:
            break;
    }

    QString error;
    const std::optional<ControlSnapshot> controls = cli::RunSnapshot(options, error);
    if (!controls)
        return UsageFailure(error);
    // As the window: a list without a phrase starts no run.
    if (cli::IsBlankList(controls->keyLines))
        return UsageFailure(cli::EmptyKeyListMessage());

    RunSettings settings = RunSettings::fromEnvironment();
    settings.folder = OutputFolder(options.folder);
    settings.makeWorkbook = options.makeWorkbook;
    settings.openWorkbook = options.openWorkbook;
    return Harvest(*controls, settings, options.quiet);
}
