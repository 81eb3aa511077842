#pragma once

#include "harvest/record/RunJournal.h"
#include "platform/Outcome.h"

#include <QString>

namespace harvest {

// Whether the table at tablePath holds, up to state.tableBytes, the bytes the
// journal recorded: each piece (JournalState::segments) with a checksum must
// have that SHA-256. Read once from its start, piece by piece. A failure says,
// in the log's language, where the table differs or why it cannot be read.
platform::Outcome<> checkTableContent(const QString& tablePath, const JournalState& state);

}  // namespace harvest
