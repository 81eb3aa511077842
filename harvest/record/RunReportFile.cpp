/*
 * Turns what a run counted, what the review found and the caller's header into one JSON document,
 * and puts that document on disk under a free report name. runReportJson nests it from the run
 * down to key phrases and plans, and warningsOf hands each level its warnings from the flat list
 * by comparing indices. The review must therefore come from the same counters that are passed with
 * it. writeRunReport takes finished bytes and knows nothing of their contents, so the JSON is
 * built first; only the writing step has a failure result.
 */
#include "harvest/record/RunReportFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "harvest/record/InputsJson.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileSync.h"
#include "platform/ShownAddress.h"

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

// Qt writes no offset for a time held as local time, so the value is first given a fixed offset.
// The moment stays the same and only the text changes.
QString timeText(const QDateTime& time)
{
    // Local time with its offset from UTC, e.g. 2026-12-16T18:05:01.250+03:00.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonArray texts(const QStringList& list)
{
    QJsonArray array;
    for (const QString& text : list)
        array.append(text);
    return array;
}

QJsonArray numbers(const QList<int>& list)
{
    QJsonArray array;
    for (const int n : list)
        array.append(n);
    return array;
}

QJsonObject inputs(const RunReportHeader& header)
{
    // The shared inputs come first, so the three keys set below win should a name ever coincide.
    QJsonObject o = inputsJson(header.controls, InputsFormat::Report);
    o[u"portal"_s] = platform::shownAddress(header.portal);
    o[u"table"_s] = header.tableFileName;
    o[u"continuation"_s] = header.continuation;
    return o;
}

// These names are part of the report's format, unlike the Russian ones the review puts into its
// messages. A value outside the enumeration gives an empty string.
QString groupName(PlanGroup group)
{
    switch (group) {
        case PlanGroup::PlanPage:
            return u"plan-page"_s;
        case PlanGroup::PrintForm:
            return u"print-form"_s;
        case PlanGroup::Customer:
            return u"customer"_s;
    }
    return {};
}

QString printFormName(PlanCounts::PrintForm state)
{
    switch (state) {
        case PlanCounts::PrintForm::NotRequested:
            return u"not-requested"_s;
        case PlanCounts::PrintForm::Loaded:
            return u"loaded"_s;
        case PlanCounts::PrintForm::Lost:
            return u"lost"_s;
    }
    return {};
}

// Picks the warnings whose two indices both match, in the order of the review. Plan -1 selects
// what concerns the search itself, so a warning of plan 2 is not repeated there. A warning with
// key phrase -1, such as a cut cell, matches neither call in keyPhraseObject and appears only
// among the root messages.
QJsonArray warningsOf(const RunReview& review, int keyPhrase, int plan)
{
    QJsonArray array;
    for (const RunWarning& w : review.warnings) {
        if (w.keyPhrase != keyPhrase || w.plan != plan)
            continue;
        QJsonObject o;
        o[u"kind"_s] = warningKindName(w.kind);
        // The key is left out rather than written as an empty array, so a reader must not count on
        // it.
        if (!w.columns.isEmpty())
            o[u"columns"_s] = numbers(w.columns);
        o[u"dataMissing"_s] = w.dataMissing;
        o[u"message"_s] = w.message;
        array.append(o);
    }
    return array;
}

// The warnings come ready-made because warningsOf needs the plan's index, which only the caller
// has.
QJsonObject planObject(const PlanCounts& p, const QJsonArray& warnings)
{
    QJsonObject o;
    o[u"kind"_s] = planKindName(p.kind);
    o[u"number"_s] = p.number;
    o[u"link"_s] = p.link;
    o[u"finished"_s] = p.finished;
    o[u"requests"_s] = p.requests;
    o[u"failedRequests"_s] = p.failedRequests;
    o[u"failedAttempts"_s] = p.failedAttempts;
    QJsonArray lost;
    for (const PlanGroup group : p.lostGroups)
        lost.append(groupName(group));
    o[u"lostGroups"_s] = lost;
    o[u"printForm"_s] = printFormName(p.printForm);
    o[u"positionsTable"_s] = p.positionsTable;
    o[u"tableRows"_s] = p.tableRows;
    o[u"tooBigToNormalise"_s] = p.tooBigToNormalise;
    o[u"rowsPassedOver"_s] =
        QJsonObject{{u"heading"_s, p.headingRows}, {u"oneCharacter"_s, p.oneCharacterRows}, {u"empty"_s, p.emptyRows}};
    o[u"filteredOut"_s] = p.filteredOut;
    o[u"lines"_s] = p.lines;
    // The position in this array stands for the column: the first count belongs to column 1, the
    // third to column 3.
    QJsonArray empty;
    for (const int count : p.emptyColumns)
        empty.append(count);
    o[u"emptyColumns"_s] = empty;
    o[u"warnings"_s] = warnings;
    return o;
}

// index must be the position of k in the run's list of key phrases, because the review numbered
// its warnings by that position.
QJsonObject keyPhraseObject(const KeyPhraseCounts& k, int index, const RunReview& review)
{
    QJsonObject o;
    o[u"line"_s] = k.keyLine + 1;
    o[u"keyPhrase"_s] = k.keyPhrase;
    o[u"reportedText"_s] = k.reportedText;
    // A search without a reported count gives null, which a reader can tell from a count of 0. A
    // JSON number held as a double is exact for whole counts up to 2 to the power 53.
    o[u"reported"_s] = k.reported ? QJsonValue(static_cast<double>(*k.reported)) : QJsonValue();
    o[u"pagesLoaded"_s] = k.pagesLoaded;
    o[u"entryBlocks"_s] = k.entryBlocks;
    o[u"planLinks"_s] = k.planLinks;
    o[u"repeats"_s] = k.repeats;
    o[u"searchRequests"_s] = k.requests;
    o[u"searchFailedRequests"_s] = k.failedRequests;
    o[u"lostPages"_s] = texts(k.lostPages);
    o[u"noResults"_s] = k.noResults;
    o[u"unrecognisedPages"_s] = texts(k.unrecognisedPages);
    o[u"pageBound"_s] = k.pageBound;
    o[u"searchFinished"_s] = k.searchFinished;
    o[u"lostPlansOnly"_s] = k.lostPlansOnly;
    o[u"walkFinished"_s] = k.walkFinished;
    o[u"plansWithLines"_s] = k.plansWithLines();
    o[u"lines"_s] = k.lines();
    QJsonArray plans;
    for (size_t p = 0; p < k.plans.size(); ++p)
        plans.append(planObject(k.plans[p], warningsOf(review, index, static_cast<int>(p))));
    o[u"plans"_s] = plans;
    o[u"warnings"_s] = warningsOf(review, index, -1);
    return o;
}

// What the comparison with an old table gave; null when there was none.
QJsonValue comparisonValue(const std::optional<output::ComparisonSummary>& comparison)
{
    if (!comparison)
        return QJsonValue::Null;
    const output::ComparisonCounts& counts = comparison->counts;
    return QJsonObject{{u"oldTable"_s, comparison->oldTable},
                       {u"changesFile"_s, comparison->changesFile},
                       {u"added"_s, counts.added},
                       {u"removed"_s, counts.removed},
                       {u"changed"_s, counts.changed},
                       {u"unchanged"_s, counts.unchanged},
                       {u"plansNotCompared"_s, comparison->plansNotCompared},
                       {u"linesNotCompared"_s, counts.notCompared}};
}

// What a continuation fetched again; null for a run that continued none.
QJsonValue recoveryValue(const std::optional<Recovery>& recovery)
{
    if (!recovery)
        return QJsonValue::Null;
    return QJsonObject{{u"plansLost"_s, recovery->plansLost},
                       {u"plansRecovered"_s, recovery->plansRecovered},
                       {u"plansNotRetried"_s, recovery->plansNotRetried},
                       {u"pagesLost"_s, recovery->pagesLost},
                       {u"pagesRecovered"_s, recovery->pagesRecovered},
                       {u"pagesNotRetried"_s, recovery->pagesNotRetried}};
}

}  // namespace

QString reportFileName(qint32 tick)
{
    return u"report-"_s + QString::number(tick) + u".json"_s;
}

QByteArray runReportJson(const RunReportHeader& header, const RunCounters& counters, const RunReview& review)
{
    // QJsonObject keeps its keys sorted, so the order of these assignments does not show in the
    // file. Arrays keep the order in which they are filled.
    QJsonObject root;
    root[u"inputs"_s] = inputs(header);
    root[u"end"_s] = runEndName(header.end);
    root[u"result"_s] = header.result;
    // Data lost before and not fetched again is missing from the table too.
    root[u"dataMissing"_s] = review.dataMissing() || (header.recovery && header.recovery->stillMissing());
    root[u"started"_s] = timeText(header.started);
    root[u"ended"_s] = timeText(header.ended);
    root[u"requests"_s] = counters.requests();
    root[u"failedRequests"_s] = counters.failedRequests();
    root[u"retries"_s] = counters.retries();
    root[u"lines"_s] = counters.lines();
    root[u"planWalkReached"_s] = counters.planWalkReached();
    root[u"comparison"_s] = comparisonValue(header.comparison);
    root[u"recovery"_s] = recoveryValue(header.recovery);
    QJsonArray keyPhrases;
    for (size_t k = 0; k < counters.keyPhrases().size(); ++k)
        keyPhrases.append(keyPhraseObject(counters.keyPhrases()[k], static_cast<int>(k), review));
    root[u"keyPhrases"_s] = keyPhrases;
    // Messages alone, for the whole run. Their kinds and columns are found under the key phrase or
    // plan they belong to.
    QJsonArray warnings;
    for (const RunWarning& w : review.warnings)
        warnings.append(w.message);
    root[u"warnings"_s] = warnings;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

platform::Outcome<QString> writeRunReport(const QString& folder, qint32 tick, const QByteArray& json)
{
    // A new file of its own first, removed again unless it becomes the report.
    platform::Outcome<std::unique_ptr<QFile>> created = platform::createPartFile(folder, u".report-"_s);
    if (!created)
        return platform::failed(created.error());
    // The reference is good only while created lives, which is until this function returns.
    QFile& part = *created.value();
    // The failures below all leave through here, so the temporary file is deleted on each of them.
    // An empty reason is replaced, so that the caller has a text to show.
    const auto dropped = [&part](const QString& reason) {
        part.close();
        part.remove();
        return platform::failed(reason.isEmpty() ? u"неизвестная ошибка записи"_s : reason);
    };
    const platform::Outcome<> written = platform::writeAll(part, json);
    if (!written)
        return dropped(written.error());
    // The bytes go to the disk before the rename: in the other order a power cut could leave the
    // final name on an incomplete file. The error text is read before dropped closes the file.
    if (!platform::syncToDisk(part))
        return dropped(part.errorString());
    // Windows can refuse to rename a file that is still open.
    part.close();
    const QString partPath = part.fileName();
    // The first function builds the path for a tick, the second tries to take it. With
    // report-1500.json already there, tick 1500 can end as report-1501.json, so the name returned
    // comes from the result and not from the argument.
    const platform::Outcome<qint32> taken = platform::takeFreeTick(
        tick, [&folder](qint32 t) -> QString { return folder + reportFileName(t); },
        [&partPath](const QString& path) { return platform::renameWithoutReplacing(partPath, path); });
    // The file is closed by now but still has its temporary name, so dropped can remove it.
    if (!taken)
        return dropped(taken.error());
    return reportFileName(taken.value());
}

}  // namespace harvest
