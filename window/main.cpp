// plan-harvester: the operator window.
#include "harvest/seam/RunSettings.h"
#include "window/ScreenshotMode.h"
#include "window/uMain.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plan-harvester"));

    window::TMainForm MainForm(harvest::RunSettings::fromEnvironment());
    MainForm.show();
    if (MainForm.startupRefused())
        return EXIT_FAILURE;
    if (const window::screenshot::Request picture = window::screenshot::requested(); !picture.file.isEmpty())
        window::screenshot::arrange(MainForm, picture);
    return QApplication::exec();
}
