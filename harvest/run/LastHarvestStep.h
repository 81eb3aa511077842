#pragma once

#include "harvest/run/uScraper.h"
#include "harvest/seam/ControlSnapshot.h"

#include <QString>

namespace harvest {

// The log line of a completed run that has no last harvest of its key list
// in its folder.
QString noLastHarvestLine();

// The table step that compares a completed run's table with the last harvest
// of its key list in its folder (lastComparableHarvest with the run's inputs
// and portal): the changes file, the log's comparison line, the workbook's
// "Изменения" sheet and the report's comparison. When there is none it logs
// noLastHarvestLine() and compares nothing. A comparison that fails (the old
// table cannot be read, the changes cannot be written) is logged and leaves
// the harvest as it ended: the harvest itself is whole.
TScraper::TableStep lastHarvestStep(ControlSnapshot inputs, QString portal);

}  // namespace harvest
