/*
 * Runs the window unattended on timers: it presses Start, waits for a delay or for the run's end,
 * saves a picture and closes the window. Nothing happens until the event loop runs.
 */
#include "window/ScreenshotMode.h"

#include "window/uMain.h"

#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace window::screenshot {

namespace {

constexpr int kSettleMs = 500;  // lets the last reports paint

void takePicture(TMainForm& form, const QString& file)
{
    if (!form.grab().save(file))
        std::fprintf(stderr, "plan-harvester: cannot save the picture to %s\n", qPrintable(file));
    form.close();
}

}  // namespace

Request requested()
{
    Request request;
    request.file = qEnvironmentVariable("PLAN_HARVESTER_SCREENSHOT");
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("PLAN_HARVESTER_SCREENSHOT_DELAY_MS", &ok);
    // An unset, non-numeric or negative delay leaves -1, which means waiting for the run's end.
    if (ok && delay >= 0)
        request.delayMs = delay;
    return request;
}

void arrange(TMainForm& form, const Request& request)
{
    // Copied because the lambdas run later, when the caller's request may be gone.
    const QString file = request.file;
    if (request.delayMs >= 0) {
        // Start is pressed kSettleMs from now, so adding it here makes the delay count from the
        // press.
        QTimer::singleShot(kSettleMs + request.delayMs, &form, [&form, file] { takePicture(form, file); });
    } else {
        QObject::connect(&form, &TMainForm::runEnded, &form, [&form, file] {
            QTimer::singleShot(kSettleMs, &form, [&form, file] { takePicture(form, file); });
        });
    }
    QTimer::singleShot(kSettleMs, &form, [&form] { form.StartButton->click(); });
}

}  // namespace window::screenshot
