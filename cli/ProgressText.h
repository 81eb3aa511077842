#pragma once

#include <QString>

// The progress bar of a command-line run, drawn as one line of text.
namespace cli {

// The bar: '[', width cells of which the share position/maximum are '#' and
// the rest '-', ']', a blank and the window's hint (harvest::progressHint). The position is kept within
// 0..maximum; a maximum of 0 or less gives an empty bar.
QString progressLine(int position, int maximum, int width);

}  // namespace cli
