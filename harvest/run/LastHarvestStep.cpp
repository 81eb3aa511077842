/*
 * Builds the callback that a completed run calls once its table is closed: it looks up an earlier
 * table, compares the two and hands back the summary. Without a summary the run still goes on to
 * its workbook, just with no changes file.
 */
#include "harvest/run/LastHarvestStep.h"

#include "harvest/record/LastHarvest.h"
#include "platform/Failure.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace harvest {

QString noLastHarvestLine()
{
    return u"Сравнение: в папке нет прошлого завершённого сбора с теми же ключевыми фразами и фильтрами"_s;
}

TScraper::TableStep lastHarvestStep(ControlSnapshot inputs, QString portal)
{
    // The callback outlives this call, so it owns the inputs and the portal instead of referring
    // to the parameters.
    return [inputs = std::move(inputs), portal = std::move(portal)](
               const QString& folder, const QString& tableFileName, const QStringList& plansMissingData,
               const output::LogSink& log) -> std::optional<output::ComparisonSummary> {
        const QString last = lastComparableHarvest(folder, inputs, portal, tableFileName);
        if (last.isEmpty()) {
            log(noLastHarvestLine());
            return std::nullopt;
        }
        const QString oldPath = QDir(folder).filePath(last);
        try {
            return output::compareWithOldTable(oldPath, folder, tableFileName, log, plansMissingData);
        } catch (const platform::Failure& failure) {
            // The two-argument arg() fills both places in one pass, so a "%2" inside the path
            // stays as it is.
            log(u"Сравнение с таблицей %1 не выполнено: %2"_s.arg(QDir::toNativeSeparators(oldPath),
                                                                  failure.message()));
            return std::nullopt;
        }
    };
}

}  // namespace harvest
