#pragma once

#include "harvest/record/RunJournal.h"
#include "platform/FileLock.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace harvest {

// A copy of a run's table without the lines of its lost plans, written beside
// the table under a name of its own and locked, ready to take its place.
struct TableWithoutLostLines {
    QString path;
    qint64 bytes = 0;
    QByteArray sha256;  // of the whole copy, 64 hexadecimal digits
    qint64 lines = 0;   // position lines it holds
    std::shared_ptr<platform::FileLock> lock;
};

// Writes into folder (ending with a separator) the table state describes,
// read from its file in folder up to state.tableBytes, without the pieces of
// lost plans (JournalState::TableSegment::lost), handed to the disk. A
// failure says, in the log's language, why; nothing is left behind then.
platform::Outcome<TableWithoutLostLines> writeTableWithoutLostLines(const QString& folder, const JournalState& state);

}  // namespace harvest
