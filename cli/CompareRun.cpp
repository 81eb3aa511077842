/*
 * Compares positions tables for the command line, either as a step handed to a harvest or at once
 * for two existing tables. Both ways test that the named tables can be read before starting, and
 * both end in output::compareWithOldTable. The immediate way can also make a workbook from the
 * changes and reports its outcome as an exit status.
 */
#include "cli/CompareRun.h"

#include "cli/ExitStatus.h"
#include "harvest/run/LastHarvestStep.h"
#include "output/ChangesFile.h"
#include "output/TableComparison.h"
#include "output/WorkbookExport.h"
#include "platform/Failure.h"
#include "platform/LogTimestamp.h"
#include "platform/ShellOpen.h"
#include "platform/Terminal.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

void write(std::FILE* stream, const QString& text)
{
    platform::writeText(stream, text);
}

// Opens path as a positions table and reads its header; a failure says why
// it cannot be compared.
platform::Outcome<> checkTable(const QString& path)
{
    try {
        // Constructing the reader is the whole test; it is dropped at once, and a Failure it
        // throws becomes the returned error.
        const output::PositionsTableReader table(path);
    } catch (const platform::Failure& failure) {
        return platform::failed(failure.message());
    }
    return {};
}

// A table in the root folder has "/" as its folder, which must not get a second slash.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

// Without --compare the result is a success holding an empty step, not a failure.
platform::Outcome<harvest::TScraper::TableStep> harvestComparison(const Options& options)
{
    if (options.compareTable.isEmpty())
        return harvest::TScraper::TableStep();
    // Made absolute now, so the step still finds the same file if the current folder changes
    // before it runs.
    const QString oldPath = QFileInfo(options.compareTable).absoluteFilePath();
    const platform::Outcome<> readable = checkTable(oldPath);
    if (!readable)
        return platform::failed(u"--compare: "_s + readable.error());
    // Holds its own copy of the path and so does not depend on options staying alive.
    return harvest::TScraper::TableStep(
        [oldPath](const QString& folder, const QString& tableFileName, const QStringList& plansMissingData,
                  const output::LogSink& log) -> std::optional<output::ComparisonSummary> {
            return output::compareWithOldTable(oldPath, folder, tableFileName, log, plansMissingData);
        });
}

harvest::TScraper::TableStep harvestTableStep(const Options& options, const harvest::TScraper::TableStep& compare,
                                              const harvest::ControlSnapshot& inputs, const QString& portal)
{
    return options.compareLast ? harvest::lastHarvestStep(inputs, portal) : compare;
}

int compareTables(const Options& options, std::FILE* out, std::FILE* err)
{
    const QFileInfo newTable(options.compareTo);
    const QString oldPath = QFileInfo(options.compareTable).absoluteFilePath();
    const QString newPath = newTable.absoluteFilePath();
    const QString program = u"plan-harvester-cli"_s;
    // Either table failing gives kUsage before any comparison starts; the old one is tested first.
    for (const auto& [option, path] : {std::pair(u"--compare: "_s, oldPath), std::pair(u"--to: "_s, newPath)}) {
        const platform::Outcome<> readable = checkTable(path);
        if (!readable) {
            write(err, program + u": "_s + option + readable.error() + u"\n"_s);
            return kUsage;
        }
    }

    // Quiet silences only this log; errors still go to err.
    const output::LogSink log = [out, quiet = options.quiet](const QString& message) {
        if (!quiet)
            write(out, platform::logTimestamp() + u": "_s + message + u"\n"_s);
    };
    // Output goes beside the new table, wherever the old one lies.
    const QString folder = withSeparator(newTable.absolutePath());
    try {
        const QString changes = output::compareWithOldTable(oldPath, folder, newTable.fileName(), log).changesFile;
        if (options.makeWorkbook) {
            const output::WorkbookSources sources{newTable.fileName(), changes, output::workbookFileName(changes)};
            output::exportWorkbookFrom(
                folder, sources, log,
                options.openWorkbook ? output::WorkbookOpener(platform::openWithShell) : output::WorkbookOpener());
        }
    } catch (const platform::Failure& failure) {
        // Failures after the table checks count as a failed run, not as wrong usage.
        write(err, program + u": "_s + failure.message() + u"\n"_s);
        return kFailed;
    }
    return kCompleted;
}

}  // namespace cli
