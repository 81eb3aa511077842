#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

// A multi-line text box's text as the operator typed it, and the same text seen
// as a list of lines.
namespace window::memo {

// The whole text, lines separated by '\n'. Unlike toPlainText() it keeps no-break
// spaces as they are.
QString text(const QPlainTextEdit& box);

// The lines as a list box holds them: lines are separated by '\n'; a line break
// at the very end adds no empty line; an empty text has no lines.
QStringList lines(const QString& text);

// The text with CR LF between lines, as it is written to a file.
QString withCrLf(const QString& text);

}  // namespace window::memo
