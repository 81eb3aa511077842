#include "platform/BoundedRead.h"

#include <QFile>
#include <QFileDevice>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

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

Outcome<QByteArray> readRegularFile(const QString& path, qint64 limit)
{
    const QString folder = u"это папка, а не файл"_s;
    const QString notRegular =
        u"это не обычный файл (именованный канал, устройство или сокет), такой файл не читается"_s;
#ifdef Q_OS_WIN
    // Windows names no pipe with a file's name; a folder or a device is told
    // apart before and after the opening.
    if (QFileInfo(path).isDir())
        return failed(folder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    if (file.isSequential())
        return failed(notRegular);
    return readBounded(file, limit);
#else
    // O_NONBLOCK: opening a named pipe waits for a writer otherwise.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool isFolder = S_ISDIR(status.st_mode);
        ::close(fd);
        return failed(isFolder ? folder : notRegular);
    }
    // A regular file: reads never wait, so blocking mode makes no difference.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file.errorString());
    }
    return readBounded(file, limit);
#endif
}

}  // namespace platform
