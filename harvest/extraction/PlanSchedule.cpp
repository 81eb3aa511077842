#include "harvest/extraction/PlanSchedule.h"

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

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
namespace harvest {

namespace {

const QString kBreak = u"<br>"_s;

// What a plan-schedule's pages say about the plan and its customer.
struct PlanScheduleDetails {
    QString keyPhrase;  // as written into column 1
    QString planNumber;
    QString planningYear;
    QString status;
    QString customerName;
    CardDetails card;
    QString link;
};

PlanScheduleDetails readDetails(const QString& link, const QString& keyPhrase, const QString& planNumber,
                                const QString& planPage, const QString& card)
{
    PlanScheduleDetails details;
    details.keyPhrase = markup::QuotesToApostrophes(keyPhrase);
    details.planNumber = planNumber;
    details.planningYear =
        labelValue(planPage, u"Сведения о плане-графике</h2>"_s, u"Финансовый год планирования</span>"_s, u"</span>"_s);
    details.status = labelValue(planPage, u"Статус</span>"_s, QString(), u"</span>"_s);
    details.customerName =
        markup::QuotesToApostrophes(labelValue(planPage, u"Наименование Заказчика</span>"_s, QString(), u"</span>"_s));
    details.customerName.replace(u"&#034;"_s, u"'"_s);
    details.card = readCardDetails(card);
    details.link = link;
    return details;
}

bool isWhiteSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// Index (0-based) of the last row opening, "<tr" followed by '>' or white
// space, that lies wholly within the first n characters; -1 when none. Rows
// written with attributes count as well as plain "<tr>".
qsizetype lastRowOpening(const QString& text, qsizetype n)
{
    const QStringView prefix = QStringView(text).left(qMin(n, text.size()));
    qsizetype from = prefix.size() - 4;
    while (from >= 0) {
        const qsizetype at = prefix.lastIndexOf(u"<tr", from);
        if (at < 0)
            return -1;
        if (isWhiteSpace(prefix.at(at + 3)) || prefix.at(at + 3) == QLatin1Char('>'))
            return at;
        from = at - 1;
    }
    return -1;
}

// Deletes the total row ("Всего для осуществления закупок") and every row after
// it up to the end of its table body. Nothing is deleted when there is no
// total, no row opening before it or no "</tbody>" after that.
void dropTotalRow(QString& printForm)
{
    const qsizetype total = printForm.indexOf(u">Всего для осуществления закупок"_s);
    if (total < 0)
        return;
    const qsizetype rowStart = lastRowOpening(printForm, total + 1);
    if (rowStart < 0)
        return;
    const qsizetype bodyEnd = printForm.indexOf(u"</tbody>"_s, rowStart);
    if (bodyEnd < 0)
        return;
    printForm.remove(rowStart, bodyEnd - rowStart);
}

// A product classification name line of a multi-code position, as column 7 holds it.
QString nameLine(const QStringList& names, qsizetype index)
{
    if (index >= names.size())
        return QString();  // the name cell has fewer lines than the code cell
    return output::CollapseBlanks(markup::CleanMarkupText(names.at(index)));
}

// The codes and names of one position: one pair per line to write.
struct CodeLines {
    QStringList codes;
    QStringList names;
};

CodeLines readCodeLines(const RowCells& cells)
{
    QString code = cells.cell(3);
    if (code.endsWith(kBreak))
        code.chop(kBreak.size());
    code.replace(u"&nbsp;"_s, u" "_s);

    CodeLines lines;
    if (!code.contains(kBreak)) {
        lines.codes.append(output::CollapseBlanks(code));
        lines.names.append(output::CollapseBlanks(markup::trimControls(markup::CleanMarkupText(cells.cell(4)))));
        return lines;
    }

    QStringList codes;
    markup::SplitByDelimiter(code, kBreak, codes);
    QString nameText = cells.cell(4);
    nameText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    nameText.replace(QLatin1Char('\r'), QLatin1Char(' '));
    QStringList names;
    markup::SplitByDelimiter(output::CollapseBlanks(nameText), kBreak, names);

    for (qsizetype i = 0; i < codes.size(); ++i) {
        lines.codes.append(i == 0 ? output::CollapseBlanks(codes.at(i)) : codes.at(i));
        lines.names.append(nameLine(names, i));
    }
    return lines;
}

PositionLine scheduleLine(const PlanScheduleDetails& plan, const RowCells& cells)
{
    PositionLine line;
    line.set(1, plan.keyPhrase);
    line.set(2, plan.planningYear);
    line.set(3, plan.planNumber);
    line.set(4, cells.cell(2), true);
    line.set(5, output::CleanFreeText(cells.cell(5)));
    line.set(11, output::ToDecimalComma(cells.cell(7)));
    line.set(13, u"01.01."_s + markup::trimControls(cells.cell(6)));
    line.set(15, plan.status);
    line.set(18, plan.customerName);
    line.set(19, plan.card.inn);
    line.set(20, plan.card.contact);
    line.set(21, plan.card.phone);
    line.set(22, plan.card.email);
    line.set(23, u"44-ФЗ"_s);
    line.set(24, plan.link);
    return line;
}

// One line per code of the position: the first with its code blank-led, the
// further ones with their code plain; all other columns equal.
void writePosition(RunContext& run, const PlanScheduleDetails& plan, const RowCells& cells)
{
    const CodeLines codeLines = readCodeLines(cells);
    PositionLine line = scheduleLine(plan, cells);
    for (qsizetype i = 0; i < codeLines.codes.size(); ++i) {
        line.set(6, codeLines.codes.at(i), i == 0);
        line.set(7, codeLines.names.at(i));
        line.write(run);
    }
}

// Why a row is no position, or nullopt for a position.
std::optional<PassedOver> passedOverAs(const RowCells& cells)
{
    if (cells.cell(1).contains(u"№"_s))
        return PassedOver::Heading;
    if (cells.cell(2).size() == 1)
        return PassedOver::OneCharacter;
    if (cells.allBlank())
        return PassedOver::Empty;
    return std::nullopt;
}

void writePositions(RunContext& run, const PlanScheduleDetails& plan, QString printForm)
{
    dropTotalRow(printForm);
    const SubjectFilter filter(run.controls());
    const markup::NormalisedTable table = markup::normaliseTableChecked(
        markup::ExtractBetween(printForm, u"</table><br>"_s, u"</table><br>"_s, u"</table>"_s) + u"</table>"_s);
    const QStringList rows = markup::tableRows(table.text);
    run.counters().positionsTableRead(static_cast<int>(rows.size()), table.beyondLimits);

    for (const QString& row : rows) {
        const RowCells cells(row);
        // A heading, a numbering row or a row of empty cells gives no line.
        if (const std::optional<PassedOver> passedOver = passedOverAs(cells)) {
            run.counters().rowPassedOver(*passedOver);
            continue;
        }
        const QString subject = cells.cell(5);
        if (!filter.passes(subject)) {
            run.AppendLog(u"Позиция с объектом закупки <"_s + subject + u"> отфильтрована"_s);
            run.counters().positionFiltered();
            continue;
        }
        writePosition(run, plan, cells);
    }
}

}  // namespace

void ExtractPlanSchedule(RunContext& run, const QString& link, const QString& keyPhrase)
{
    const QString planNumber = markup::ExtractBetween(link, u"plan-number="_s, QString(), QString());
    run.counters().planNumber(planNumber);
    run.stepProgress();

    const QString planPage = fetchPlanPage(run, link, keyPhrase);
    const QString printFormId = markup::ExtractBetween(planPage, u"?printFormId="_s, QString(), u"\""_s);
    QString printForm;
    if (printFormId.isEmpty()) {
        logNoPrintForm(run, link);
    } else {
        printForm = fetchPrintForm(
            run, run.settings().portalBase + u"/epz/orderplan/os/printForm/view.html?printFormId="_s + printFormId,
            planNumber, keyPhrase);
    }
    const QString customer = customerLink(run, planPage, u">Наименование Заказчика<"_s);
    const QString card = fetchCustomerCard(run, customer, link, keyPhrase);

    writePositions(run, readDetails(link, keyPhrase, planNumber, planPage, card), std::move(printForm));
}

}  // namespace harvest
