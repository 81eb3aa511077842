/*
 * Cuts labelled values out of a page by their surrounding markers, strips markup first and trims
 * last, and fills the customer's details with one such independent lookup per field.
 */
#include "harvest/extraction/PageValues.h"

#include "markup/uLib.h"

using namespace Qt::StringLiterals;

namespace harvest {

QString labelValue(const QString& page, const QString& startMarker, const QString& secondMarker,
                   const QString& endMarker)
{
    return markup::trimControls(
        markup::CleanMarkupText(markup::ExtractBetween(page, startMarker, secondMarker, endMarker)));
}

CardDetails readCardDetails(const QString& card)
{
    CardDetails details;
    details.inn = labelValue(card, u"ИНН</div>"_s, QString(), u"</div>"_s);
    // Quotes are replaced in the extracted value, not in the card, so the marker search sees the
    // markup as received.
    details.contact =
        markup::QuotesToApostrophes(labelValue(card, u"Контактное лицо</span>"_s, QString(), u"</span>"_s));
    details.phone = markup::QuotesToApostrophes(labelValue(card, u"Телефон</span>"_s, QString(), u"</span>"_s));
    details.email = labelValue(card, u"адрес электронной почты</span>"_s, QString(), u"</span>"_s);
    return details;
}

}  // namespace harvest
