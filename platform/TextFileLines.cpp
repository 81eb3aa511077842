/*
 * Decodes the bytes, then cuts the text in one pass at each line break.
 */
#include "platform/TextFileLines.h"

#include "platform/TextEncoding.h"

namespace platform {

QStringList textFileLines(const QByteArray& bytes)
{
    const QString text = decodeText(bytes).text;
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // Steps over the LF of a CR LF pair; otherwise "a\r\nb" would give an empty line between
        // its two.
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

}  // namespace platform
