/*
 * Draws a progress bar as text, from its three arguments alone.
 */
#include "cli/ProgressText.h"

#include "harvest/frontend/FrontEndTexts.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace cli {

QString progressLine(int position, int maximum, int width)
{
    const int cells = qMax(0, width);
    const int top = qMax(0, maximum);
    const int kept = qBound(0, position, top);
    // The 64-bit product cannot overflow, and division rounds down: 30 cells at 50 of 200 give 7
    // '#' and 23 '-'.
    const int filled = top == 0 ? 0 : static_cast<int>(static_cast<qint64>(cells) * kept / top);
    return u"["_s + QString(filled, QLatin1Char('#')) + QString(cells - filled, QLatin1Char('-')) + u"] "_s +
           harvest::progressHint(kept, top);
}

}  // namespace cli
