// plan-harvester: the operator window.
#include "harvest/RunSettings.h"
#include "platform/DataFolder.h"
#include "platform/ProgramFolder.h"
#include "window/ScreenshotMode.h"
#include "window/uMain.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plan-harvester"));

    // The program's folder when the user may write there (a copy run from its
    // own folder), otherwise the user's folder (an installed program).
    const platform::DataFolder data = platform::windowDataFolder();
    RunSettings settings = RunSettings::fromEnvironment();
    settings.folder = data.folder;

    TMainForm MainForm(settings);
    MainForm.setProgramFolder(platform::ProgramFolder());
    MainForm.show();
    if (MainForm.StartupRefused())
        return EXIT_FAILURE;
    // A run looks up the client certificate "01cert.pem" and its key in the
    // working folder; an installed program keeps them in the user's folder,
    // which start-up has made.
    if (data.perUser)
        QDir::setCurrent(data.folder);
    if (const screenshot::Request picture = screenshot::Requested(); !picture.file.isEmpty())
        screenshot::Arrange(MainForm, picture);
    return QApplication::exec();
}
