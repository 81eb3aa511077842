/*
 * Copies a run's table to a new file, leaving out the byte ranges of lost plans. The journal's
 * segments lie end to end, each starting where the one before it ended, so one pass over them
 * either copies a range or seeks past it. Bytes copied are hashed as they go, giving the copy's
 * checksum without a second read. The copy is synced to disk and locked before its path is
 * returned; until then a failure removes it.
 */
#include "harvest/record/LostLines.h"

#include "platform/ExclusiveFile.h"
#include "platform/FileSync.h"

#include <QCryptographicHash>
#include <QFile>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

constexpr qint64 kCopyChunk = qint64{1} << 20;

}  // namespace

platform::Outcome<TableWithoutLostLines> writeTableWithoutLostLines(const QString& folder, const JournalState& state)
{
    const QString tablePath = folder + state.tableFileName;
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly))
        return platform::failed(u"не удалось прочитать таблицу "_s + tablePath + u": "_s + table.errorString());
    platform::Outcome<std::unique_ptr<QFile>> created = platform::createPartFile(folder, state.tableFileName + u"."_s);
    if (!created)
        return platform::failed(u"не удалось создать файл в папке "_s + folder + u": "_s + created.error());
    std::unique_ptr<QFile> copy = std::move(created).value();
    const auto fail = [&copy](const QString& why) {
        copy->remove();
        return platform::failed(why);
    };

    TableWithoutLostLines result;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 begin = 0;
    for (const JournalState::TableSegment& segment : state.segments) {
        // With ends at 50, 150 (lost) and 200, bytes 0 to 50 are copied, reading jumps to 150, and
        // the next 50 follow: result.bytes is 100.
        if (segment.lost) {
            if (!table.seek(segment.end))
                return fail(u"не удалось прочитать таблицу "_s + tablePath + u": "_s + table.errorString());
            begin = segment.end;
            continue;
        }
        for (qint64 at = begin; at < segment.end;) {
            const QByteArray chunk = table.read(std::min(kCopyChunk, segment.end - at));
            // Nothing read means an error or a table shorter than the journal says; without this
            // check the loop would never end.
            if (chunk.isEmpty()) {
                return fail(u"не удалось прочитать таблицу "_s + tablePath + u": "_s +
                            (table.errorString().isEmpty() ? u"файл короче"_s : table.errorString()));
            }
            const platform::Outcome<> written = platform::writeAll(*copy, chunk);
            if (!written)
                return fail(u"не удалось записать файл "_s + copy->fileName() + u": "_s + written.error());
            hash.addData(chunk);
            at += chunk.size();
        }
        result.bytes += segment.end - begin;
        result.lines += segment.lines;
        begin = segment.end;
    }
    if (!platform::syncToDisk(*copy))
        return fail(u"не удалось записать на диск файл "_s + copy->fileName() + u": "_s + copy->errorString());
    platform::Outcome<std::shared_ptr<platform::FileLock>> lock = platform::FileLock::take(copy->fileName());
    if (!lock)
        return fail(lock.error());
    result.path = copy->fileName();
    result.sha256 = hash.result().toHex();
    result.lock = std::move(lock).value();
    return result;
}

}  // namespace harvest
