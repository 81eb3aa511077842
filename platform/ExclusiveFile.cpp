/*
 * Creates, fills and moves output files so that a clash of names is settled by the system call
 * itself rather than by an earlier look. A file from createPartFile can be filled with writeAll
 * and then given its final name by renameWithoutReplacing or replaceFile, while takeFreeTick
 * searches for a free name. After a failure, nameTaken helps to tell a clash from other errors.
 */
#include "platform/ExclusiveFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

using namespace Qt::StringLiterals;

namespace platform {

namespace {

#ifndef Q_OS_WIN
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif

}  // namespace

bool nameTaken(const QString& path)
{
#ifdef Q_OS_WIN
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
#else
    struct stat info {};
    // Only ENOENT proves the name free. Any other error, such as a folder that may not be
    // searched, counts as taken, so a doubtful name is never reported as free.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
#endif
}

Outcome<std::unique_ptr<QFile>> createNewFile(const QString& path, QIODevice::OpenMode extra)
{
    auto file = std::make_unique<QFile>(path);
    // NewOnly creates with O_CREAT | O_EXCL (CREATE_NEW on Windows): a name
    // that is taken, also by a symbolic link, fails instead of being opened.
    if (!file->open(QIODevice::NewOnly | QIODevice::WriteOnly | extra)) {
        if (nameTaken(path))
            return failed(u"имя "_s + path + u" уже занято"_s);
        return failed(file->errorString());
    }
    return file;
}

Outcome<std::unique_ptr<QFile>> createPartFile(const QString& folder, const QString& prefix)
{
    for (int attempt = 0; attempt < kTickTries; ++attempt) {
        const QString path =
            folder + prefix + QString::number(QRandomGenerator::global()->generate64(), 36) + u".part"_s;
        Outcome<std::unique_ptr<QFile>> file = createNewFile(path, QIODevice::Unbuffered);
        // Only a clash is worth another random name; a missing folder, for example, would fail the
        // same way each time and is returned at once.
        if (file || !nameTaken(path))
            return file;
    }
    return failed(u"нет свободного имени для временного файла в папке "_s + folder);
}

Outcome<> writeAll(QFile& file, QByteArrayView bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        // Zero counts as a failure too, or the loop would never end. If 4 of 10 bytes are written,
        // the next call starts at offset 4 with 6 left; empty bytes succeed without a write.
        if (written <= 0)
            return failed(file.errorString());
        done += written;
    }
    return {};
}

Outcome<> renameWithoutReplacing(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    // With no flags the call neither replaces an existing file nor copies to another volume.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()), 0))
        return {};
    if (nameTaken(to))
        return failed(u"имя "_s + to + u" уже занято"_s);
    return failed(u"не удалось переименовать файл"_s);
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // These three errors mean that the kernel or file system does not support the flag, so the
    // link below is tried; any other error is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        if (errno == EEXIST)
            return failed(u"имя "_s + to + u" уже занято"_s);
        return failed(systemReason(errno));
    }
#endif
    // A file system without an atomic rename that keeps a name: a second link
    // (which fails on a taken name), then the first one goes.
    if (::link(source.constData(), target.constData()) != 0) {
        if (errno == EEXIST)
            return failed(u"имя "_s + to + u" уже занято"_s);
        return failed(systemReason(errno));
    }
    ::unlink(source.constData());
    return {};
#endif
}

Outcome<> replaceFile(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return failed(qt_error_string(static_cast<int>(GetLastError())));
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failed(systemReason(errno));
    return {};
#endif
}

qint32 tickAfter(qint32 tick, int steps)
{
    // Added as unsigned because signed overflow is undefined: 2147483647 and one step give
    // -2147483648.
    return static_cast<qint32>(static_cast<quint32>(tick) + static_cast<quint32>(steps));
}

Outcome<qint32> takeFreeTick(qint32 tick, const std::function<QString(qint32)>& pathFor,
                             const std::function<Outcome<>(const QString&)>& take,
                             const std::function<bool(qint32)>& othersFree)
{
    for (int step = 0; step < kTickTries; ++step) {
        const qint32 candidate = tickAfter(tick, step);
        const QString path = pathFor(candidate);
        // This look only saves a useless attempt; take(path) has to refuse a taken name itself,
        // since another process may get there first.
        if (nameTaken(path) || (othersFree && !othersFree(candidate)))
            continue;
        const Outcome<> taken = take(path);
        if (taken)
            return candidate;
        // A name that is taken now points to a lost race, so the next tick is tried. If it is
        // still free, take failed for a reason that other ticks would probably share.
        if (!nameTaken(path))
            return failed(taken.error());
    }
    return failed(u"нет свободного имени: заняты все "_s + QString::number(kTickTries) + u" имён от "_s +
                  pathFor(tick) + u" до "_s + pathFor(tickAfter(tick, kTickTries - 1)));
}

}  // namespace platform
