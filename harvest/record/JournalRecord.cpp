/*
 * Replays one journal record onto the state built from the records before it. applyJournalRecord
 * picks a handler by the record's "r" field; the handler checks the fields it needs and then
 * changes the state, or returns a failure naming the field. Records have to be applied in the
 * order they were written, because table sizes and line counts are checked against what the state
 * already holds. Sizes and checksums pass through addSegment, except for a rewrite, which replaces
 * the segments as a whole.
 */
#include "harvest/record/JournalRecord.h"

#include "harvest/record/InputsJson.h"
#include "harvest/record/RunEnd.h"
#include "output/PositionsTable.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// Whole numbers that a double holds exactly.
constexpr double kLargestWhole = 9007199254740992.0;  // 2^53
// Lines of the key list are counted by an int.
constexpr qint64 kLastLine = std::numeric_limits<int>::max();

// Returns the failure itself, so a check in a function with any Outcome type can end with return
// wrong(...).
platform::Failed wrong(const QString& field, const QString& what)
{
    return platform::failed(u"поле \""_s + field + u"\" "_s + what);
}

// The whole number in field, from minimum to maximum.
platform::Outcome<qint64> wholeNumber(const QJsonObject& record, const QString& field, qint64 minimum,
                                      qint64 maximum = static_cast<qint64>(kLargestWhole))
{
    const QJsonValue value = record.value(field);
    if (!value.isDouble())
        return wrong(field, value.isUndefined() ? u"отсутствует"_s : u"не число"_s);
    const double number = value.toDouble();
    // JSON numbers arrive as doubles. Above 2^53 neighbouring whole numbers share one double, so a
    // larger value could differ from the one written; it is refused together with fractions such
    // as 2.5.
    if (number != std::floor(number) || std::fabs(number) > kLargestWhole)
        return wrong(field, u"не целое число"_s);
    if (number < static_cast<double>(minimum))
        return wrong(field, u"меньше "_s + QString::number(minimum));
    if (number > static_cast<double>(maximum))
        return wrong(field, u"больше "_s + QString::number(maximum));
    // The cast is exact: the value is whole and within 2^53 by now.
    return static_cast<qint64>(number);
}

platform::Outcome<QString> text(const QJsonObject& record, const QString& field)
{
    const QJsonValue value = record.value(field);
    // A missing field is not a string either, so it gets the same message as an empty one.
    if (!value.isString() || value.toString().isEmpty())
        return wrong(field, u"не непустой текст"_s);
    return value.toString();
}

// The table's size in "bytes": after its header, and never smaller than the
// size recorded before (the table only grows; a continuation cuts it back to
// exactly the last size recorded).
platform::Outcome<qint64> tableSize(const QJsonObject& record, const JournalState& state, bool exactly)
{
    const qint64 header = output::tableHeaderBytes();
    platform::Outcome<qint64> bytes = wholeNumber(record, u"bytes"_s, header);
    if (!bytes)
        return bytes;
    // With 500 bytes recorded, a record of 480 is refused in both modes, 500 passes in both, and
    // 620 passes only when exactly is false. An equal size is allowed because a plan may add no
    // lines.
    if (bytes.value() < state.tableBytes || (exactly && bytes.value() != state.tableBytes)) {
        return wrong(u"bytes"_s, u"("_s + QString::number(bytes.value()) + u") не согласуется с размером "_s +
                                     QString::number(state.tableBytes) + u", записанным раньше"_s);
    }
    return bytes;
}

// The checksum of the table's bytes since the size recorded before: 64
// hexadecimal digits, or empty in a journal written before checksums were kept.
platform::Outcome<QByteArray> checksum(const QJsonObject& record)
{
    // Only an absent field counts as a journal without checksums. A field that is there but null,
    // empty or malformed fails below, so a damaged checksum does not pass for a missing one.
    if (!record.contains(u"sha256"_s))
        return QByteArray();
    const QJsonValue value = record.value(u"sha256"_s);
    const QByteArray hex = value.toString().toLatin1();
    // Upper-case digits are refused too.
    const bool wellFormed = value.isString() && hex.size() == 64 && std::all_of(hex.begin(), hex.end(), [](char c) {
                                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                            });
    if (!wellFormed)
        return wrong(u"sha256"_s, u"не контрольная сумма SHA-256"_s);
    return hex;
}

// Moves the recorded end of the table forward. Each segment holds the table size at its end and
// the checksum of the bytes since the previous end: after records of 100 and 250 bytes, the second
// segment covers bytes 100 to 250.
platform::Outcome<> addSegment(const QJsonObject& record, JournalState& state, bool exactly)
{
    const platform::Outcome<qint64> bytes = tableSize(record, state, exactly);
    if (!bytes)
        return platform::failed(bytes.error());
    const platform::Outcome<QByteArray> sum = checksum(record);
    if (!sum)
        return platform::failed(sum.error());
    // With exactly set the size has not changed, so there are no new bytes to describe; the
    // checksum has then been checked for its form only.
    if (!exactly)
        state.segments.append({bytes.value(), sum.value()});
    state.tableBytes = bytes.value();
    return {};
}

platform::Outcome<> applyRun(const QJsonObject& record, JournalState& state)
{
    const platform::Outcome<QString> table = text(record, u"table"_s);
    if (!table)
        return platform::failed(table.error());
    // The name is later joined to the folder of the journal, so a separator in it would lead to a
    // table somewhere else.
    if (table.value().contains(u'/') || table.value().contains(u'\\'))
        return wrong(u"table"_s, u"содержит папку"_s);
    // The portal is optional: when absent it is stored as an empty string, but a value of another
    // type is an error.
    const QJsonValue portal = record.value(u"portal"_s);
    if (!portal.isUndefined() && !portal.isString())
        return wrong(u"portal"_s, u"не текст"_s);
    state.tableFileName = table.value();
    state.inputs = inputsFromJson(record, InputsFormat::Journal);
    state.portal = portal.toString();
    // The run record's size becomes the first segment, from which later records count.
    return addSegment(record, state, false);
}

// The plan's own fields are checked before addSegment, the first step that changes the state, and
// nothing after it can fail. A refused plan record therefore leaves no half-applied segment or
// plan behind.
platform::Outcome<> applyPlan(const QJsonObject& record, JournalState& state)
{
    const platform::Outcome<qint64> line = wholeNumber(record, u"line"_s, 0, kLastLine);
    if (!line)
        return platform::failed(line.error());
    const std::optional<PlanKind> kind = planKindNamed(record.value(u"kind"_s).toString());
    if (!kind)
        return wrong(u"kind"_s, u"не вид плана"_s);
    const platform::Outcome<QString> link = text(record, u"link"_s);
    if (!link)
        return platform::failed(link.error());
    const platform::Outcome<qint64> lines = wholeNumber(record, u"lines"_s, 0);
    if (!lines)
        return platform::failed(lines.error());
    const QJsonValue lost = record.value(u"lost"_s);
    if (!lost.isUndefined() && !lost.isBool())
        return wrong(u"lost"_s, u"не true или false"_s);
    platform::Outcome<> segment = addSegment(record, state, false);
    if (!segment)
        return segment;
    // last() is the segment addSegment has just appended, which it does because exactly is false
    // here.
    state.segments.last().lines = lines.value();
    // An absent "lost" reads as false, so the plan counts as finished. The mark is put on the
    // segment as well as in the plan list: the first tells which part of the table belongs to a
    // lost plan, the second which plan to fetch again.
    if (lost.toBool()) {
        state.segments.last().lost = true;
        state.addLostPlan(static_cast<int>(line.value()), *kind, link.value());
    } else {
        state.addFinishedPlan(static_cast<int>(line.value()), *kind, link.value());
    }
    // Lines of lost plans count too, since they are in the table until a rewrite takes them out.
    state.linesWritten += lines.value();
    return {};
}

// The result pages a search gave up on: page numbers, as the search names them.
platform::Outcome<QStringList> pageList(const QJsonObject& record)
{
    const QJsonValue pages = record.value(u"lostPages"_s);
    if (pages.isUndefined())
        return QStringList();
    const QJsonArray array = pages.toArray();
    QStringList names;
    for (const QJsonValue page : array) {
        bool number = false;
        // Page numbers are stored as strings: "12" passes, while the JSON number 12 or the text
        // "abc" is refused.
        if (page.isString())
            page.toString().toInt(&number);
        if (!number)
            return wrong(u"lostPages"_s, u"не список номеров страниц"_s);
        names.append(page.toString());
    }
    // A value that is not an array gave an empty array above and ends here. An empty list is
    // refused as well: a search that lost no pages has no such field.
    if (!pages.isArray() || names.isEmpty())
        return wrong(u"lostPages"_s, u"не список номеров страниц"_s);
    return names;
}

platform::Outcome<> applySearched(const QJsonObject& record, JournalState& state)
{
    const platform::Outcome<qint64> line = wholeNumber(record, u"line"_s, 0, kLastLine);
    if (!line)
        return platform::failed(line.error());
    const QJsonValue links = record.value(u"links"_s);
    const QJsonArray array = links.toArray();
    // The links are checked for their type but not kept in the state.
    if (!links.isArray() || !std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); }))
        return wrong(u"links"_s, u"не список ссылок"_s);
    const platform::Outcome<QStringList> lost = pageList(record);
    if (!lost)
        return platform::failed(lost.error());
    // The last search of a key phrase says which of its pages are missing.
    if (lost.value().isEmpty())
        state.lostPages.remove(static_cast<int>(line.value()));
    else
        state.lostPages.insert(static_cast<int>(line.value()), lost.value());
    return {};
}

// The lines of lost plans are taken out: the table is smaller, one piece.
platform::Outcome<> applyRewrite(const QJsonObject& record, JournalState& state)
{
    // The upper bounds are the current size and line count: with 900 bytes and 40 lines recorded,
    // a rewrite to 700 bytes and 31 lines passes, one to 950 bytes does not.
    const platform::Outcome<qint64> bytes =
        wholeNumber(record, u"bytes"_s, output::tableHeaderBytes(), state.tableBytes);
    if (!bytes)
        return platform::failed(bytes.error());
    const platform::Outcome<QByteArray> sum = checksum(record);
    if (!sum)
        return platform::failed(sum.error());
    // Unlike in other records, the checksum is required here.
    if (sum.value().isEmpty())
        return wrong(u"sha256"_s, u"отсутствует"_s);
    const platform::Outcome<qint64> lines = wholeNumber(record, u"lines"_s, 0, state.linesWritten);
    if (!lines)
        return platform::failed(lines.error());
    // The copy is taken before anything changes, so resumableRun can fall back to it when the old
    // table is still in place. Its own beforeRewrite is cleared, which keeps the history one step
    // deep instead of a growing chain.
    auto before = std::make_shared<JournalState>(state);
    before->beforeRewrite.reset();
    state.beforeRewrite = std::move(before);
    // One segment now covers the whole table. The list of lost plans is left as it is, so they are
    // still fetched again.
    state.segments = {{bytes.value(), sum.value()}};
    state.tableBytes = bytes.value();
    state.linesWritten = lines.value();
    return {};
}

}  // namespace

platform::Outcome<> applyJournalRecord(const QJsonObject& record, bool first, JournalState& state)
{
    const QString kind = record.value(u"r"_s).toString();
    // Catches both cases at once: a first record that is not "run", and a "run" record anywhere
    // later.
    if (first != (kind == u"run"_s))
        return platform::failed(first ? u"нет записи о сборе в начале"_s : u"вторая запись о сборе"_s);
    if (kind == u"run"_s)
        return applyRun(record, state);
    if (kind == u"rewrite"_s)
        return applyRewrite(record, state);
    // The state before a rewrite is kept only while the rewrite is the last record.
    state.beforeRewrite.reset();
    // A continuation starts by cutting the table back, so its size must equal the last one
    // recorded.
    if (kind == u"resume"_s)
        return addSegment(record, state, true);
    if (kind == u"searched"_s)
        return applySearched(record, state);
    if (kind == u"plan"_s)
        return applyPlan(record, state);
    if (kind == u"keyDone"_s) {
        const platform::Outcome<qint64> line = wholeNumber(record, u"line"_s, 0, kLastLine);
        if (!line)
            return platform::failed(line.error());
        state.finishedKeyPhrases.insert(static_cast<int>(line.value()));
        return {};
    }
    if (kind == u"end"_s) {
        const QString end = record.value(u"end"_s).toString();
        if (!runEndNamed(end))
            return wrong(u"end"_s, u"не вид окончания сбора"_s);
        // A later end record replaces an earlier one, so the last one in the journal counts.
        state.lastEnd = end;
        return {};
    }
    // An unknown or missing kind is an error rather than skipped, as its effect on the state could
    // not be known.
    return platform::failed(u"неизвестная запись \""_s + kind + u"\""_s);
}

}  // namespace harvest
