/*
 * Turns one purchase-plan link into lines of the positions table. The link gives the plan's
 * identifiers, the plan page its period, status and customer, and the print form the positions.
 * ExtractPurchasePlan makes the fetches in turn and hands the results to writePositions, which
 * first gathers the small-business numbers and then walks the rows, passing over those that are no
 * position or fail the subject filter. The plan's details are read once and repeated on each line
 * written.
 */
#include "harvest/extraction/PurchasePlan.h"

#include "harvest/extraction/PageValues.h"
#include "harvest/extraction/PlanFetch.h"
#include "harvest/extraction/PositionLine.h"
#include "harvest/extraction/RowCells.h"
#include "harvest/extraction/SubjectFilter.h"
#include "harvest/seam/RunContext.h"
#include "markup/TableNormaliser.h"
#include "markup/TableRows.h"
#include "markup/uLib.h"
#include "output/ValueForms.h"

#include <QSet>

using namespace Qt::StringLiterals;
namespace harvest {

namespace {

// What a purchase plan's pages say about the plan and its customer.
struct PurchasePlanDetails {
    QString keyPhrase;  // as written into column 1
    QString regNumber;
    QString period;
    QString status;
    QString customerName;
    CardDetails card;
    QString link;
};

PurchasePlanDetails readDetails(const QString& link, const QString& keyPhrase, const QString& regNumber,
                                const QString& planPage, const QString& card)
{
    PurchasePlanDetails details;
    // Only the copy for the table is altered; the fetches get the phrase as it came in.
    details.keyPhrase = markup::QuotesToApostrophes(keyPhrase);
    details.regNumber = regNumber;
    // The labels here include their closing tag, so the same words with more text behind them in
    // the element do not match.
    details.period = labelValue(planPage, u"Период планирования</div>"_s, QString(), u"</div>"_s);
    details.status = labelValue(planPage, u"Статус размещения</div>"_s, QString(), u"</div>"_s);
    details.customerName =
        markup::QuotesToApostrophes(labelValue(planPage, u"Наименование организации</div>"_s, QString(), u"</div>"_s));
    details.card = readCardDetails(card);
    details.link = link;
    return details;
}

// The numbers of the positions open to small and medium businesses: the first
// cell of every row of the print form's small-business table whose third cell
// holds a '.'. Kept case-folded, because column 17 compares letter case ignored.
QSet<QString> SmallBusinessPositions(const QString& printForm)
{
    const QString section =
        markup::ExtractBetween(printForm, u">Участие субъектов малого и среднего предпринимательства в закупках<"_s,
                               u"<table"_s, u"</table>"_s);
    QSet<QString> positions;
    for (const QString& row : markup::tableRows(section)) {
        const RowCells cells(row);
        if (cells.cell(3).contains(QLatin1Char('.')))
            positions.insert(cells.cell(1).toCaseFolded());
    }
    return positions;
}

// Deletes ".00" where no digit follows it, so that "1 500.00" reads 1 500 and
// "3.00" reads 3, while "10.005" keeps its value.
QString withoutZeroCents(const QString& quantity)
{
    // "1 500.00" has its match at 5 with nothing behind it, so "1 500" is kept and the search
    // ends. "10.005" has its match at 2 with a '5' behind it, so "10" and the point are copied and
    // "005" follows as the rest.
    const QString zeros = u".00"_s;
    QString out;
    out.reserve(quantity.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = quantity.indexOf(zeros, from);
        if (at < 0)
            break;
        const qsizetype behind = at + zeros.size();
        const bool digitFollows = behind < quantity.size() && quantity.at(behind).isDigit();
        out += QStringView(quantity).mid(from, at - from);
        if (digitFollows)
            out += QLatin1Char('.');  // keep the point, look again from the next character
        // After a kept point the search resumes right behind it, so the zeros are still copied;
        // otherwise it resumes behind the zeros, which drops them.
        from = digitFollows ? at + 1 : behind;
    }
    out += QStringView(quantity).mid(from);
    return out;
}

QString quantityText(const QString& cell)
{
    // The zeros must go first, because withoutZeroCents looks for a point and finds nothing once
    // the point has become a comma.
    return output::ToDecimalComma(withoutZeroCents(cell));
}

QString priceText(const QString& cell)
{
    // The leading blank belongs to the search text, so "1500.50 Российский рубль" is cut at 7 to
    // "1500.50" with no blank left over. A cell without the currency name is used whole.
    const qsizetype currency = cell.indexOf(u" Российский рубль"_s);
    return output::ToDecimalComma(currency < 0 ? cell : cell.left(currency));
}

PositionLine purchaseLine(const PurchasePlanDetails& plan, const RowCells& cells, bool smallBusiness)
{
    // Cell numbers and column numbers do not run in parallel: cell 4 fills column 5, while cell 2
    // fills column 8.
    PositionLine line;
    line.set(1, plan.keyPhrase);
    line.set(2, plan.period);
    line.set(3, plan.regNumber);
    line.set(4, cells.cell(1));
    line.set(5, output::CleanFreeText(cells.cell(4)));
    line.set(6, cells.cell(3));
    line.set(8, cells.cell(2));
    line.set(9, quantityText(cells.cell(8)));
    line.set(10, cells.cell(7));
    line.set(11, priceText(cells.cell(11)));
    line.set(12, cells.cell(10));
    line.set(13, cells.cell(12));
    line.set(14, cells.cell(13));
    line.set(15, plan.status);
    line.set(16, output::CleanFreeText(cells.cell(14)));
    line.set(17, smallBusiness ? u"Да"_s : u"Нет"_s);
    line.set(18, plan.customerName);
    line.set(19, plan.card.inn);
    line.set(20, plan.card.contact);
    line.set(22, plan.card.email);
    line.set(23, u"223-ФЗ"_s);
    line.set(24, plan.link);
    return line;
}

void writePositions(RunContext& run, const PurchasePlanDetails& plan, const QString& printForm)
{
    // Collected before the loop, so that each row costs one set lookup instead of another search
    // of the print form.
    const QSet<QString> smallBusiness = SmallBusinessPositions(printForm);
    const SubjectFilter filter(run.controls());
    // The extraction stops short of its end mark, so the closing tag is put back to give the
    // normaliser a complete table.
    const markup::NormalisedTable table = markup::normaliseTableChecked(
        markup::ExtractBetween(printForm, u"</table><br><br>"_s, QString(), u"</table>"_s) + u"</table>"_s);
    const QStringList rows = markup::tableRows(table.text);
    // Counts the rows before any is passed over or filtered, headings and totals included.
    run.counters().positionsTableRead(static_cast<int>(rows.size()), table.beyondLimits);

    for (const QString& row : rows) {
        const RowCells cells(row);
        // A '.' in the third cell marks a position, the same test as in SmallBusinessPositions. A
        // row with fewer than three cells reads as empty there and is passed over too. Testing
        // this before the subject keeps headings out of the filtered count.
        if (!cells.cell(3).contains(QLatin1Char('.'))) {
            run.counters().rowPassedOver(PassedOver::Heading);  // a heading or a total
            continue;
        }
        const QString subject = cells.cell(4);
        if (!filter.passes(subject)) {
            run.AppendLog(u"Позиция с предметом договора <"_s + subject + u"> отфильтрована"_s);
            run.counters().positionFiltered();
            continue;
        }
        // The number must be case-folded exactly as the set's entries were, or a number with a
        // letter in it could miss its match and get "Нет" in column 17.
        purchaseLine(plan, cells, smallBusiness.contains(cells.cell(1).toCaseFolded())).write(run);
    }
}

}  // namespace

void ExtractPurchasePlan(RunContext& run, const QString& link, const QString& keyPhrase)
{
    const QString guid = markup::ExtractBetween(link, u"guid="_s, QString(), u"&"_s);
    const QString regNumber = markup::ExtractBetween(link, u"regNumber="_s, QString(), QString());
    run.counters().planNumber(regNumber);
    run.stepProgress();

    // The plan page has to come before the customer card, since the card's link is looked up in
    // it. The print form depends only on the guid from the link.
    const QString planPage = fetchPlanPage(run, link, keyPhrase);
    const QString printForm = fetchPrintForm(
        run, run.settings().portalBase + u"/epz/orderplan/purchase-plan/printForm/viewXml.html?guid="_s + guid,
        regNumber, keyPhrase);
    const QString customer = customerLink(run, planPage, u">Заказчик<"_s);
    const QString card = fetchCustomerCard(run, customer, link, keyPhrase);

    writePositions(run, readDetails(link, keyPhrase, regNumber, planPage, card), printForm);
}

}  // namespace harvest
