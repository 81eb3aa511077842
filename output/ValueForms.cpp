#include "output/ValueForms.h"

#include "markup/uLib.h"

namespace output {

QString CollapseBlanks(const QString& text)
{
    // Replacing pairs until none is left turns every run of blanks into one
    // blank; one pass over the text gives the same result.
    if (!text.contains(u"  "))
        return text;
    QString out;
    out.reserve(text.size());
    bool afterBlank = false;
    for (const QChar c : text) {
        const bool blank = c == QLatin1Char(' ');
        if (!(blank && afterBlank))
            out += c;
        afterBlank = blank;
    }
    return out;
}

QString CleanFreeText(const QString& text)
{
    return markup::QuotesToApostrophes(CollapseBlanks(markup::trimControls(markup::CleanMarkupText(text))));
}

QString ToDecimalComma(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            out += QLatin1Char(',');
        else if (c != QLatin1Char(' '))
            out += c;
    }
    return out;
}

}  // namespace output
