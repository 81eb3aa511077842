#include "window/ScreenshotMode.h"

#include "window/uMain.h"

#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace screenshot {

QString RequestedFile()
{
    return qEnvironmentVariable("PLAN_HARVESTER_SCREENSHOT");
}

void Arrange(TMainForm& form, const QString& file)
{
    QObject::connect(&form, &TMainForm::RunEnded, &form, [&form, file] {
        // Let the last reports paint first.
        QTimer::singleShot(500, &form, [&form, file] {
            if (!form.grab().save(file))
                std::fprintf(stderr, "plan-harvester: cannot save the picture to %s\n", qPrintable(file));
            form.close();
        });
    });
    QTimer::singleShot(500, &form, [&form] { form.StartButton->click(); });
}

}  // namespace screenshot
