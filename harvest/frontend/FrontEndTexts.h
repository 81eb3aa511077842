#pragma once

#include <QString>

// Texts that both front ends (the window and the command line) show.
namespace harvest {

// The progress bar's hint: "%d из %d, осталось %d" with the position, the
// maximum and the maximum less the position.
QString progressHint(int position, int maximum);

// The message for a key list without a phrase: no run is started.
QString emptyKeyListMessage();

}  // namespace harvest
