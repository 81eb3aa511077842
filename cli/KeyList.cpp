/*
 * Reads a list file whole through a bounded read before splitting it into lines, and tells whether
 * such lines hold anything to search for.
 */
#include "cli/KeyList.h"

#include "markup/uLib.h"
#include "platform/BoundedRead.h"
#include "platform/TextFileLines.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace cli {

platform::Outcome<QStringList> readListFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::failed(file.errorString());
    const platform::Outcome<QByteArray> bytes = platform::readBounded(file);
    if (!bytes)
        return platform::failed(bytes.error());
    return platform::textFileLines(bytes.value());
}

bool isBlankList(const QStringList& lines)
{
    // An empty list skips the loop and counts as blank too.
    for (const QString& line : lines) {
        if (!markup::trimControls(line).isEmpty())
            return false;
    }
    return true;
}

}  // namespace cli
