#pragma once

#include "harvest/record/RunJournal.h"
#include "platform/Outcome.h"

#include <QJsonObject>

namespace harvest {

// Checks one record of a journal (RunJournal) field by field and adds what it
// says to state: every field a record of its kind needs is there with its
// type and in its range (a size of the table is a whole number, not below the
// table's header, never smaller than the size recorded before it; a line of
// the key list is a whole number from 0; a plan's kind and a run's end are
// known names; a checksum is 64 hexadecimal digits). first: the journal's
// first record, which must be the run record (and no other is). A failure
// says, in the log's language, what is wrong with the record.
platform::Outcome<> applyJournalRecord(const QJsonObject& record, bool first, JournalState& state);

}  // namespace harvest
