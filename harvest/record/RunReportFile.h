#pragma once

#include "harvest/record/Recovery.h"
#include "harvest/record/RunEnd.h"
#include "harvest/record/RunReview.h"
#include "harvest/seam/ControlSnapshot.h"
#include "harvest/seam/RunCounters.h"
#include "output/ChangesFile.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The run's report file "report-<tick>.json": what a scheduler reads to learn
// how a run went without reading its log. The fields are described in the
// README ("The run report").
namespace harvest {

// What the report says of a run besides its counters and warnings.
struct RunReportHeader {
    ControlSnapshot controls;
    QString portal;                 // the portal base address (written without its password)
    QString tableFileName;          // the positions table, without its folder; empty when none was opened
    bool continuation = false;      // the run continued an interrupted run's table
    RunEnd end = RunEnd::NotEnded;  // written by its name (runEndName)
    QString result;                 // the last outcome text ("ok", or a text holding "ERROR")
    QDateTime started;
    QDateTime ended;
    std::optional<output::ComparisonSummary> comparison;  // the table compared with an old one
    std::optional<Recovery> recovery;  // a continuation: what it fetched again of what was lost before
};

QString reportFileName(qint32 tick);

// The report as indented UTF-8 JSON. The pass phrase is no input of the
// report: it is never written.
QByteArray runReportJson(const RunReportHeader& header, const RunCounters& counters, const RunReview& review);

// Writes the report into folder (which ends with a separator) as
// reportFileName(tick), or of the first later tick whose name is free: into a
// new temporary file there first, handed to the disk, then renamed, so that a
// report under its name is always whole and no file of that name (or a link
// placed there) is written through or replaced. Returns the file name; a
// failure says why the report was not written, and leaves no file behind.
platform::Outcome<QString> writeRunReport(const QString& folder, qint32 tick, const QByteArray& json);

}  // namespace harvest
