#pragma once

#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The saved log "log-<tick>.txt": the log's lines, each ended by CR LF (line
// breaks inside a line become CR LF too), in the system's 8-bit code page,
// without a byte-order mark.
namespace harvest {

QString logFileName(qint32 tick);

QByteArray logFileBytes(const QStringList& lines);

// Writes path, replacing any file of that name; a failure says why it could
// not be written.
platform::Outcome<> writeLogFile(const QString& path, const QStringList& lines);

}  // namespace harvest
