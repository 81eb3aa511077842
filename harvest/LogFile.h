#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The saved log "log-<tick>.txt": the log's lines, each ended by CR LF (line
// breaks inside a line become CR LF too), in the system's 8-bit code page,
// without a byte-order mark.
namespace harvest {

QString LogFileName(qint32 tick);

QByteArray LogFileBytes(const QStringList& lines);

// Writes path, replacing any file of that name; false (with the reason in
// error) when it cannot be written.
bool WriteLogFile(const QString& path, const QStringList& lines, QString* error);

}  // namespace harvest
