// plan-harvester: the operator window.
#include "harvest/seam/RunSettings.h"
#include "platform/DataFolder.h"
#include "platform/ProgramFolder.h"
#include "window/ScreenshotMode.h"
#include "window/uMain.h"

#include <QApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kHelp[] = R"(Usage: plan-harvester [--help | --version]

The operator window of plan-harvester (Russian interface). It harvests
procurement plans from the portal's plan registry for each key phrase of its
list (typically a customer's taxpayer number) into the positions table
"data<tick>.csv" and the workbook "data<tick>.xlsx", and opens the workbook.
For harvests without a window see plan-harvester-cli.

Options:
  -h, --help     show this text and exit
  --version      show the version and exit

Files:
  A copy run from a folder the user may write into keeps its files there; an
  installed copy keeps them in the user's folder ~/.local/share/plan-harvester
  (the first line of the log names it): the key lists "keys.txt" and
  "keys2.txt", "proxy.txt" (a first line HOST:PORT selects an HTTP proxy), the
  client certificate "01cert.pem" and its key "01key.pem", the tables,
  workbooks, print-form copies and logs.

Environment:
  PLAN_HARVESTER_PORTAL          portal base address (scheme and host)
  PLAN_HARVESTER_CA_FILE         trust store (PEM) for the portal's certificate
  PLAN_HARVESTER_KEY_PASSPHRASE  pass phrase of "01key.pem"
)";

// --help and --version are answered without a display.
bool answeredWithoutWindow(int argc, char* argv[])
{
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("plan-harvester %s\n", PH_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kHelp, stdout);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (answeredWithoutWindow(argc, argv))
        return EXIT_SUCCESS;
#ifdef SIGXFSZ
    // A file-size limit must not kill the window: a write past it fails with
    // its reason (EFBIG), which the run reports in its log.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plan-harvester"));

    // The program's folder when the user may write there (a copy run from its
    // own folder), otherwise the user's folder (an installed program).
    const platform::DataFolder data = platform::windowDataFolder();
    harvest::RunSettings settings = harvest::RunSettings::fromEnvironment();
    settings.folder = data.folder;

    window::TMainForm MainForm(settings);
    MainForm.setProgramFolder(platform::programFolder());
    MainForm.show();
    if (MainForm.startupRefused())
        return EXIT_FAILURE;
    // A run looks up the client certificate "01cert.pem" and its key in the
    // working folder; an installed program keeps them in the user's folder,
    // which start-up has made.
    if (data.perUser)
        QDir::setCurrent(data.folder);
    if (const window::screenshot::Request picture = window::screenshot::requested(); !picture.file.isEmpty())
        window::screenshot::arrange(MainForm, picture);
    return QApplication::exec();
}
