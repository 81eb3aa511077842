/*
 * Turns one line of the quoted, semicolon-separated table into a row of typed worksheet values,
 * and shortens texts that are too long for a cell. convertTableLine strips the outer quotes,
 * splits the fields and stores each as a double or a string; parsePlainDecimal decides whether a
 * number column gets a double. cutToCellLimit runs on the finished row and looks only at its
 * strings. The functions share only constants, so a result depends on the arguments alone.
 */
#include "output/WorkbookRow.h"

#include "markup/uLib.h"

#include <QStringList>
#include <QStringView>

#include <charconv>
#include <string>
#include <system_error>

namespace output {

using namespace Qt::StringLiterals;

namespace {

// Neighbouring fields of a table line are joined by quote, semicolon, quote.
const QString kFieldJoint = u"\";\""_s;
const QString kPurchasePlanKind = u"223-ФЗ"_s;
const QString kMonthDayPrefix = u"01."_s;

// Columns count from 1, so a field's list index is its column minus 1.
constexpr qsizetype kQuantityColumn = 9;
constexpr qsizetype kPriceColumn = 11;
constexpr qsizetype kPlacementDateColumn = 13;
constexpr qsizetype kContractTermColumn = 14;
constexpr qsizetype kPlanKindColumn = 23;

bool isNumberColumn(qsizetype column)
{
    return column == kQuantityColumn || column == kPriceColumn;
}

bool isDateColumn(qsizetype column)
{
    return column == kPlacementDateColumn || column == kContractTermColumn;
}

// The line without its first and its last character (the opening and the
// closing double quote of the line).
QStringView lineBody(const QString& line)
{
    QStringView body(line);
    if (!body.isEmpty())
        body = body.mid(1);
    // Checked again because a one-character line is already empty here, and chop must not remove
    // more than the view holds.
    if (!body.isEmpty())
        body.chop(1);
    return body;
}

}  // namespace

std::optional<double> parsePlainDecimal(const QString& text, const QString& decimalSeparator)
{
    // The number is rebuilt with '.' because from_chars ignores the locale and reads only that
    // separator. With "," as separator, "-12,5" becomes "12.5" plus the negative flag and returns
    // -12.5.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    qsizetype at = 0;
    bool negative = false;
    // The sign is kept apart since from_chars accepts no leading '+'.
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        negative = text.at(at) == u'-';
        ++at;
    }
    bool seenDigit = false;
    bool seenSeparator = false;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(static_cast<char>(c.unicode()));
            seenDigit = true;
            ++at;
        } else if (!seenSeparator && !decimalSeparator.isEmpty() &&
                   QStringView(text).mid(at).startsWith(decimalSeparator)) {
            ascii.push_back('.');
            seenSeparator = true;
            at += decimalSeparator.size();
        } else {
            return std::nullopt;
        }
    }
    // Refuses an empty text, a lone sign and a lone separator.
    if (!seenDigit)
        return std::nullopt;
    double value = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(ascii.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return negative ? -value : value;
}

WorkbookRow convertTableLine(const QString& line, const QString& decimalSeparator)
{
    QStringList fields;
    markup::SplitByDelimiter(lineBody(line).toString(), kFieldJoint, fields);
    // Found before the loop, because columns 13 and 14 are converted before column 23 is reached.
    // The field is compared untrimmed.
    const bool purchasePlan = fields.size() >= kPlanKindColumn && fields.at(kPlanKindColumn - 1) == kPurchasePlanKind;

    WorkbookRow row;
    for (qsizetype column = 1; column <= kColumnCount; ++column) {
        QString value = column <= fields.size() ? markup::trimControls(fields.at(column - 1)) : QString();
        QVariant& cell = row[static_cast<size_t>(column - 1)];
        if (isNumberColumn(column)) {
            const std::optional<double> number = parsePlainDecimal(value, decimalSeparator);
            // "-0,5" is stored as a number, while "-1" falls through and stays text.
            if (number && *number > -1) {
                cell = *number;
                continue;
            }
        }
        if (isDateColumn(column) && purchasePlan)
            value.prepend(kMonthDayPrefix);
        cell = value;
    }
    return row;
}

WorkbookRow convertTableLine(const QString& line)
{
    return convertTableLine(line, tableDecimalSeparator());
}

std::vector<CutCell> cutToCellLimit(WorkbookRow& row)
{
    std::vector<CutCell> cut;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i].typeId() != QMetaType::QString)
            continue;
        const QString text = row[i].toString();
        // Fewer UTF-16 units than the limit: fewer characters as well.
        if (text.size() <= kWorkbookCellLimit)
            continue;
        qsizetype characters = 0;
        // Counting goes on past this point, so that the full length can be reported.
        qsizetype end = 0;  // where the first kWorkbookCellLimit characters end
        for (qsizetype at = 0; at < text.size(); ++characters) {
            // A surrogate pair counts as one character: 32766 letters and two emoji are 32770
            // units but 32768 characters, and end becomes 32768, just after the first emoji.
            at += text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
            if (characters + 1 == kWorkbookCellLimit)
                end = at;
        }
        // A text with many pairs can exceed the limit in units yet fit in characters; it stays
        // whole.
        if (characters <= kWorkbookCellLimit)
            continue;
        row[i] = text.left(end);
        cut.push_back(CutCell{static_cast<int>(i) + 1, characters});
    }
    return cut;
}

QString tableDecimalSeparator()
{
    return u","_s;
}

}  // namespace output
