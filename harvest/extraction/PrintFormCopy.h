#pragma once

#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

namespace harvest {

// The file name of a print-form copy: value + ".html", where value is the plan's
// number taken from its link. A plain file name is kept as it is; anything that
// could lead the file elsewhere or fail on a file system is made safe: path
// separators, characters that file systems reject and control characters become
// '_', ".." becomes "__", a device name (CON, NUL, COM1, ...) gets a '_' in
// front, and a value longer than 80 characters is cut to 71 and ends in '~'
// and 8 hex digits of its hash, so that distinct long values keep distinct
// names. An empty value gives ".html".
QString printFormCopyName(const QString& value);

// Writes body to folder + PrintFormCopyName(value), replacing whatever stands
// under that name (a symbolic link is replaced, never written through). When
// the copy cannot be written the failure names the file and the system's
// reason, and nothing is left behind.
platform::Outcome<> savePrintFormCopy(const QString& folder, const QString& value, const QByteArray& body);

}  // namespace harvest
