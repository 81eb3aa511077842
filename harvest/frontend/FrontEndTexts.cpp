#include "harvest/frontend/FrontEndTexts.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace harvest {

QString progressHint(int position, int maximum)
{
    // Computed in 64 bits: maximum - position of two extreme values overflows int.
    const qint64 left = static_cast<qint64>(maximum) - position;
    return u"%1 из %2, осталось %3"_s.arg(position).arg(maximum).arg(left);
}

QString emptyKeyListMessage()
{
    return u"Внесите ключевые фразы для поиска на сайте в список!"_s;
}

}  // namespace harvest
