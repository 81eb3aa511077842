#include "markup/TableRows.h"

#include "markup/TagScan.h"

#include <QStringView>

namespace markup {

// Cutting each row off the front of the text and searching again is the same
// as searching on from the row's "</tr>": the text then begins with that
// "</tr>", which cannot hold the start of a "<tr>".
QStringList tableRows(const QString& markup)
{
    QStringList rows;
    const QStringView text(markup);
    qsizetype from = 0;
    for (;;) {
        const qsizetype begin = scan::findExact(text, from, u"<tr>");
        if (begin < 0)
            break;
        const qsizetype end = scan::findExact(text, begin, u"</tr>");
        if (end < 0) {
            rows.append(text.mid(begin).toString());
            break;
        }
        rows.append(text.mid(begin, end - begin).toString());
        from = end;
    }
    return rows;
}

}  // namespace markup
