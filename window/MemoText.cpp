/*
 * Converts between a text box's content, a list of lines and text for a file, with '\n' as the
 * common separator.
 */
#include "window/MemoText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace window::memo {

QString text(const QPlainTextEdit& box)
{
    QString text = box.document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    }
    return text;
}

QStringList lines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\n" splits into "a" and "", and the last is dropped; "a\n\n" keeps one empty line.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

QString withCrLf(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return out;
}

}  // namespace window::memo
