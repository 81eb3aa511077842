#pragma once

#include <QString>

namespace window {
class TMainForm;
}  // namespace window

// For the project's scripts only: scripts/screenshot.sh, and
// scripts/check-package.sh, which drives the installed window with it. When the
// environment variable PLAN_HARVESTER_SCREENSHOT names an image file, the window
// presses Start by itself, saves a picture of itself into that file and closes.
// The picture is taken PLAN_HARVESTER_SCREENSHOT_DELAY_MS milliseconds after
// Start when that is set (the run still at work), otherwise once the run has ended.
namespace window::screenshot {

struct Request {
    QString file;      // empty: no screenshot
    int delayMs = -1;  // < 0: when the run has ended
};

Request requested();

void arrange(TMainForm& form, const Request& request);

}  // namespace window::screenshot
