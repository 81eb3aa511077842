#include "cli/RunInputs.h"

#include "cli/KeyList.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// Appends the lines of each file; false with the message in error when one
// cannot be read.
bool AppendFiles(const QStringList& paths, const QString& what, QStringList& lines, QString& error)
{
    for (const QString& path : paths) {
        QString reason;
        const std::optional<QStringList> fileLines = ReadListFile(path, reason);
        if (!fileLines) {
            error = u"cannot read the %1 file \"%2\": %3"_s.arg(what, path, reason);
            return false;
        }
        lines += *fileLines;
    }
    return true;
}

}  // namespace

ControlSnapshot FilterSnapshot(const Options& options)
{
    ControlSnapshot controls;
    controls.structured = options.structured;
    controls.notStructured = options.notStructured;
    controls.fz44 = options.fz44;
    controls.fz223 = options.fz223;
    controls.fz94 = false;  // the window's hidden 94-FZ box stays off
    controls.yearFrom = options.yearFrom;
    controls.yearTo = options.yearTo;
    controls.intervalSeconds = options.intervalSeconds;
    controls.filterKeys2 = !options.subjectFiles.isEmpty();
    return controls;
}

std::optional<ControlSnapshot> RunSnapshot(const Options& options, QString& error)
{
    ControlSnapshot controls = FilterSnapshot(options);
    controls.keyLines = options.keyPhrases;
    if (!AppendFiles(options.keyFiles, u"key"_s, controls.keyLines, error))
        return std::nullopt;
    if (!AppendFiles(options.subjectFiles, u"subjects"_s, controls.subjectLines, error))
        return std::nullopt;
    return controls;
}

}  // namespace cli
