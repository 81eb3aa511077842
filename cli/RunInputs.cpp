/*
 * Builds the control snapshot of a run from the parsed options. runSnapshot starts from the plain
 * settings that filterSnapshot copies, then adds the lists, reading files in the order given. The
 * first unreadable file ends it with a failure, so a half-filled snapshot is not returned.
 */
#include "cli/RunInputs.h"

#include "cli/KeyList.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// Appends the lines of each file; a failure names the file that cannot be read.
platform::Outcome<> appendFiles(const QStringList& paths, const QString& what, QStringList& lines)
{
    for (const QString& path : paths) {
        const platform::Outcome<QStringList> fileLines = readListFile(path);
        if (!fileLines)
            return platform::failed(u"cannot read the %1 file \"%2\": %3"_s.arg(what, path, fileLines.error()));
        // Lines are added as read: blank and repeated ones stay.
        lines += fileLines.value();
    }
    return {};
}

}  // namespace

harvest::ControlSnapshot filterSnapshot(const Options& options)
{
    harvest::ControlSnapshot controls;
    controls.structured = options.structured;
    controls.notStructured = options.notStructured;
    controls.fz44 = options.fz44;
    controls.fz223 = options.fz223;
    controls.fz94 = false;  // the window's hidden 94-FZ box stays off
    controls.yearFrom = options.yearFrom;
    controls.yearTo = options.yearTo;
    controls.intervalSeconds = options.intervalSeconds;
    // Naming a file is what counts, not its content: an empty subjects file still turns the filter
    // on.
    controls.filterKeys2 = !options.subjectFiles.isEmpty();
    return controls;
}

platform::Outcome<harvest::ControlSnapshot> runSnapshot(const Options& options)
{
    harvest::ControlSnapshot controls = filterSnapshot(options);
    // The arguments must go in before the files' lines, because resuming compares the joined list
    // in this order.
    controls.keyLines = options.keyPhrases;
    if (const platform::Outcome<> keys = appendFiles(options.keyFiles, u"key"_s, controls.keyLines); !keys)
        return platform::failed(keys.error());
    if (const platform::Outcome<> subjects = appendFiles(options.subjectFiles, u"subjects"_s, controls.subjectLines);
        !subjects)
        return platform::failed(subjects.error());
    return controls;
}

}  // namespace cli
