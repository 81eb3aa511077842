/*
 * Strips or checks the date and time before a log message; the counting and exact-message helpers
 * all end in isStampedMatch().
 */
#include "tests/support/LogLines.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace testsupport {

QString russianStampPattern()
{
    return u"^\\d{2}\\.\\d{2}\\.\\d{4} \\d{1,2}:\\d{2}:\\d{2}: "_s;
}

QString messageOf(const QString& logLine)
{
    // The colons in "9:07:00" have no space after them, so the first match ends the stamp, and
    // later ones stay in the message.
    const qsizetype at = logLine.indexOf(u": "_s);
    return at < 0 ? logLine : logLine.mid(at + 2);
}

QStringList messagesOf(const QStringList& logLines)
{
    QStringList messages;
    for (const QString& line : logLines)
        messages.append(messageOf(line));
    return messages;
}

bool isStampedMatch(const QString& line, const QString& pattern)
{
    // pattern is inserted without a group, so alternatives in it need their own parentheses.
    return QRegularExpression(russianStampPattern() + pattern + u"$"_s).match(line).hasMatch();
}

bool isStampedMessage(const QString& line, const QString& message)
{
    // Escaping makes dots and brackets in the message match literally.
    return isStampedMatch(line, QRegularExpression::escape(message));
}

int countStampedMessages(const QStringList& lines, const QString& message)
{
    int n = 0;
    for (const QString& line : lines)
        n += isStampedMessage(line, message) ? 1 : 0;
    return n;
}

}  // namespace testsupport
