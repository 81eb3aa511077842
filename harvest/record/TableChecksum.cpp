/*
 * Walks the journal's segments through one open file, hashing each in bounded chunks and stopping
 * at the first that cannot be read or differs. Each segment starts where the one before it ended,
 * so the order of the list matters.
 */
#include "harvest/record/TableChecksum.h"

#include <QCryptographicHash>
#include <QFile>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

constexpr qint64 kReadChunk = qint64{1} << 20;

}  // namespace

platform::Outcome<> checkTableContent(const QString& tablePath, const JournalState& state)
{
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly))
        return platform::failed(u"не удалось прочитать таблицу "_s + tablePath + u": "_s + table.errorString());
    qint64 begin = 0;
    QByteArray chunk;
    for (const JournalState::TableSegment& segment : state.segments) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (qint64 at = begin; at < segment.end;) {
            // The minimum keeps a read from crossing into the next segment: 2.5 MiB is read as 1,
            // 1 and 0.5 MiB.
            chunk = table.read(std::min(kReadChunk, segment.end - at));
            if (chunk.isEmpty()) {
                return platform::failed(u"не удалось прочитать таблицу "_s + tablePath + u": "_s +
                                        (table.errorString().isEmpty() ? u"файл короче"_s : table.errorString()));
            }
            hash.addData(chunk);
            at += chunk.size();
        }
        // A segment without a checksum is still read above, which moves the file on to the next
        // one.
        if (!segment.sha256.isEmpty() && hash.result().toHex() != segment.sha256) {
            return platform::failed(u"таблица "_s + tablePath + u" не та, что записана в журнале сбора: её байты с "_s +
                                    QString::number(begin + 1) + u" по "_s + QString::number(segment.end) +
                                    u" изменились после прерванного сбора"_s);
        }
        // With ends of 100 and 250, the second segment is reported as bytes 101 to 250.
        begin = segment.end;
    }
    return {};
}

}  // namespace harvest
