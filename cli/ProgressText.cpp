#include "cli/ProgressText.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace cli {

QString ProgressHint(int position, int maximum)
{
    // Computed in 64 bits: maximum - position of two extreme values overflows int.
    const qint64 left = static_cast<qint64>(maximum) - position;
    return u"%1 из %2, осталось %3"_s.arg(position).arg(maximum).arg(left);
}

QString ProgressLine(int position, int maximum, int width)
{
    const int cells = qMax(0, width);
    const int top = qMax(0, maximum);
    const int kept = qBound(0, position, top);
    const int filled = top == 0 ? 0 : static_cast<int>(static_cast<qint64>(cells) * kept / top);
    return u"["_s + QString(filled, QLatin1Char('#')) + QString(cells - filled, QLatin1Char('-')) + u"] "_s +
           ProgressHint(kept, top);
}

}  // namespace cli
