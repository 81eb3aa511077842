#pragma once

#include <QString>
#include <QStringList>

// Looking at the log's lines: a timestamp, ": " and the message.
namespace testsupport {

// The timestamp of a log line under the pinned Russian locale (short date,
// long time) and its ": ", as a regular expression anchored at the start.
QString russianStampPattern();

// The message of a log line: the text after the timestamp's ": " (the
// timestamp holds ": " nowhere but at its end).
QString messageOf(const QString& logLine);
// The messages of lines.
QStringList messagesOf(const QStringList& logLines);

// Whether the line is a Russian timestamp followed by exactly message.
bool isStampedMessage(const QString& line, const QString& message);
// Whether the line is a Russian timestamp followed by text matching the
// regular expression pattern, wholly.
bool isStampedMatch(const QString& line, const QString& pattern);
// How many lines are a Russian timestamp followed by exactly message.
int countStampedMessages(const QStringList& lines, const QString& message);

}  // namespace testsupport
