#include "platform/BoundedRead.h"

#include <QFileDevice>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr qint64 kMegabyte = qint64(1024) * 1024;

QString tooLarge(qint64 limit)
{
    const qint64 mb = limit / kMegabyte;
    if (mb > 0 && mb * kMegabyte == limit)
        return u"файл больше "_s + QString::number(mb) + u" МБ, такой файл не читается"_s;
    return u"файл больше "_s + QString::number(limit) + u" байт, такой файл не читается"_s;
}

}  // namespace

Outcome<QByteArray> readBounded(QIODevice& device, qint64 limit)
{
    // A regular file says its size; a device or pipe says 0 and is read up to the bound.
    if (!device.isSequential() && device.size() - device.pos() > limit)
        return failed(tooLarge(limit));
    constexpr qint64 kChunk = kMegabyte;
    QByteArray bytes;
    for (;;) {
        const qint64 want = std::min(kChunk, limit + 1 - bytes.size());
        const QByteArray chunk = device.read(want);
        if (chunk.isEmpty()) {
            // The end, or a failure: a file device knows which.
            const auto* file = qobject_cast<const QFileDevice*>(&device);
            if (file != nullptr && file->error() != QFileDevice::NoError)
                return failed(file->errorString());
            return bytes;
        }
        bytes += chunk;
        if (bytes.size() > limit)
            return failed(tooLarge(limit));
    }
}

}  // namespace platform
