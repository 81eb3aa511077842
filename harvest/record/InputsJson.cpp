/*
 * Converts a control snapshot to JSON and back under either of two sets of key names. Three tables
 * pair each field, through a pointer to member, with its key per format, and both directions loop
 * over the same tables, so what inputsJson writes inputsFromJson finds again. A field missing from
 * the tables would be neither written nor read.
 */
#include "harvest/record/InputsJson.h"

#include <QJsonArray>

#include <array>

namespace harvest {

namespace {

// One field of the snapshot and its key in each format.
template <typename Value>
struct Field {
    // A pointer to member, so one loop can read the field of one snapshot and assign it in
    // another.
    Value ControlSnapshot::*member;
    const char16_t* journalKey;
    const char16_t* reportKey;
};

constexpr std::array<Field<QStringList>, 2> kLists = {{
    {&ControlSnapshot::keyLines, u"keys", u"keyPhrases"},
    {&ControlSnapshot::subjectLines, u"subjects", u"subjectWords"},
}};

constexpr std::array<Field<bool>, 6> kFlags = {{
    {&ControlSnapshot::filterKeys2, u"filterSubjects", u"subjectFilter"},
    {&ControlSnapshot::structured, u"structured", u"structured"},
    {&ControlSnapshot::notStructured, u"notStructured", u"notStructured"},
    {&ControlSnapshot::fz44, u"fz44", u"fz44"},
    {&ControlSnapshot::fz223, u"fz223", u"fz223"},
    {&ControlSnapshot::fz94, u"fz94", u"fz94"},
}};

constexpr std::array<Field<int>, 3> kNumbers = {{
    {&ControlSnapshot::yearFrom, u"yearFrom", u"yearFrom"},
    {&ControlSnapshot::yearTo, u"yearTo", u"yearTo"},
    {&ControlSnapshot::intervalSeconds, u"interval", u"intervalSeconds"},
}};

template <typename Value>
QString keyOf(const Field<Value>& field, InputsFormat format)
{
    return QString::fromUtf16(format == InputsFormat::Journal ? field.journalKey : field.reportKey);
}

QJsonArray toArray(const QStringList& lines)
{
    QJsonArray array;
    for (const QString& line : lines)
        array.append(line);
    return array;
}

// A value that is not an array gives an empty list. An element that is not a string becomes an
// empty line rather than being dropped, so the lines after it keep their positions.
QStringList toLines(const QJsonValue& value)
{
    QStringList lines;
    for (const auto& line : value.toArray())
        lines.append(line.toString());
    return lines;
}

}  // namespace

QJsonObject inputsJson(const ControlSnapshot& inputs, InputsFormat format)
{
    QJsonObject object;
    for (const auto& field : kLists)
        object.insert(keyOf(field, format), toArray(inputs.*field.member));
    for (const auto& field : kFlags)
        object.insert(keyOf(field, format), inputs.*field.member);
    for (const auto& field : kNumbers)
        object.insert(keyOf(field, format), inputs.*field.member);
    return object;
}

ControlSnapshot inputsFromJson(const QJsonObject& object, InputsFormat format)
{
    ControlSnapshot inputs;
    for (const auto& field : kLists)
        inputs.*field.member = toLines(object.value(keyOf(field, format)));
    // The fresh snapshot's own value is passed as the fallback, so a missing or mistyped key
    // leaves the default in place.
    for (const auto& field : kFlags)
        inputs.*field.member = object.value(keyOf(field, format)).toBool(inputs.*field.member);
    // toInt also falls back for a number with a fraction: 2020.5 gives the default, not 2020.
    for (const auto& field : kNumbers)
        inputs.*field.member = object.value(keyOf(field, format)).toInt(inputs.*field.member);
    return inputs;
}

}  // namespace harvest
