#include "harvest/extraction/PageValues.h"

#include "markup/uLib.h"

using namespace Qt::StringLiterals;

namespace harvest {

QString LabelValue(const QString& page, const QString& startMarker, const QString& secondMarker,
                   const QString& endMarker)
{
    return markup::TrimControls(
        markup::CleanMarkupText(markup::ExtractBetween(page, startMarker, secondMarker, endMarker)));
}

CardDetails ReadCardDetails(const QString& card)
{
    CardDetails details;
    details.inn = LabelValue(card, u"ИНН</div>"_s, QString(), u"</div>"_s);
    details.contact =
        markup::QuotesToApostrophes(LabelValue(card, u"Контактное лицо</span>"_s, QString(), u"</span>"_s));
    details.phone = markup::QuotesToApostrophes(LabelValue(card, u"Телефон</span>"_s, QString(), u"</span>"_s));
    details.email = LabelValue(card, u"адрес электронной почты</span>"_s, QString(), u"</span>"_s);
    return details;
}

}  // namespace harvest
