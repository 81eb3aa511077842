#pragma once

#include <QString>

class TMainForm;

// For the project's screenshot script only (scripts/screenshot.sh): when the
// environment variable PLAN_HARVESTER_SCREENSHOT names an image file, the window
// starts a run by itself, saves a picture of itself into that file once the run
// has ended, and closes.
namespace screenshot {

// The file named by PLAN_HARVESTER_SCREENSHOT; empty when it is not set.
QString RequestedFile();

void Arrange(TMainForm& form, const QString& file);

}  // namespace screenshot
