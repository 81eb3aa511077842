/*
 * Searches a folder's run reports for the latest completed harvest with the same inputs and
 * returns the file name of its table, or an empty string. lastComparableHarvest filters the
 * reports step by step, and a report that is unreadable or does not fit is passed over without an
 * error. sameKeyList decides whether two sets of inputs ask for the same harvest.
 */
#include "harvest/record/LastHarvest.h"

#include "harvest/record/InputsJson.h"
#include "harvest/record/RunEnd.h"
#include "platform/BoundedRead.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// Trims the lines and drops blank ones but keeps order and duplicates, so the same phrases in
// another order make a different list.
QStringList meaningfulLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

// A regular file of folder, not a link to one.
bool isPlainFile(const QFileInfo& info)
{
    return info.isFile() && !info.isSymLink();
}

std::optional<QJsonObject> readReport(const QFileInfo& info)
{
    // The size is checked before opening, and the read is bounded as well, since the file may grow
    // in between.
    if (!isPlainFile(info) || info.size() > kReportReadLimit)
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const platform::Outcome<QByteArray> bytes = platform::readBounded(file, kReportReadLimit);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.value(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

}  // namespace

bool sameKeyList(const ControlSnapshot& a, const ControlSnapshot& b)
{
    ControlSnapshot left = a;
    ControlSnapshot right = b;
    left.keyLines = meaningfulLines(a.keyLines);
    right.keyLines = meaningfulLines(b.keyLines);
    left.subjectLines = meaningfulLines(a.subjectLines);
    right.subjectLines = meaningfulLines(b.subjectLines);
    // The request interval is levelled out, because it changes the pace of a run and not what is
    // asked for.
    left.intervalSeconds = right.intervalSeconds = 0;
    return left == right;
}

QString lastComparableHarvest(const QString& folder, const ControlSnapshot& inputs, const QString& portal,
                              const QString& exceptTable)
{
    // Stricter than the wildcard used for the listing: report-12.json and report--12.json match,
    // report-12-copy.json does not.
    static const QRegularExpression kReportName(u"^report--?[0-9]+\\.json$"_s);
    // The table name comes from the report's content; this pattern admits no separators, so the
    // name stays within folder.
    static const QRegularExpression kTableName(u"^data-?[0-9]+\\.csv$"_s);
    const QDir dir(folder);
    QString chosen;
    qint64 chosenEnd = 0;
    const QFileInfoList entries = dir.entryInfoList({u"report-*.json"_s}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo& info : entries) {
        if (!kReportName.match(info.fileName()).hasMatch())
            continue;
        const std::optional<QJsonObject> report = readReport(info);
        if (!report)
            continue;
        // dataMissing must be present and false; a report without the field is passed over.
        if (runEndNamed(report->value(u"end"_s).toString()) != RunEnd::Completed ||
            report->value(u"dataMissing"_s) != QJsonValue(false))
            continue;
        const QJsonObject given = report->value(u"inputs"_s).toObject();
        const QString table = given.value(u"table"_s).toString();
        // The table must still be there as a regular file, and exceptTable is left out.
        if (given.value(u"portal"_s).toString() != portal || !kTableName.match(table).hasMatch() ||
            table == exceptTable || !isPlainFile(QFileInfo(dir.filePath(table))))
            continue;
        if (!sameKeyList(inputsFromJson(given, InputsFormat::Report), inputs))
            continue;
        const QDateTime ended = QDateTime::fromString(report->value(u"ended"_s).toString(), Qt::ISODateWithMs);
        if (!ended.isValid())
            continue;
        const qint64 end = ended.toMSecsSinceEpoch();
        // The first match is taken whatever its time, later ones only if they ended strictly
        // later, so on a tie the one listed first stays.
        if (chosen.isEmpty() || end > chosenEnd) {
            chosen = table;
            chosenEnd = end;
        }
    }
    return chosen;
}

}  // namespace harvest
