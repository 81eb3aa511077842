/*
 * Swaps descriptor 2 for a temporary file and later sorts what landed there by line prefix. The
 * constructor takes the process-wide lock and makes the swap; restore() undoes it and hands back
 * the bytes, and both take() and the destructor go through it. A null m_file is the shared sign
 * that no swap is in place, so whichever of the two comes second gets nothing to write.
 */
#include "platform/StandardErrorCapture.h"

#include <QString>

#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#define PH_DUP _dup
#define PH_DUP2 _dup2
#define PH_CLOSE _close
#define PH_FILENO _fileno
#define PH_LSEEK _lseek
#define PH_READ _read
#define PH_WRITE _write
#else
#include <unistd.h>
#define PH_DUP dup
#define PH_DUP2 dup2
#define PH_CLOSE close
#define PH_FILENO fileno
#define PH_LSEEK lseek
#define PH_READ read
#define PH_WRITE write
#endif

namespace platform {

namespace {

constexpr int kStandardError = 2;

std::recursive_mutex& captureMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

void writeAll(int descriptor, QByteArrayView bytes)
{
    // One write may accept only part of the bytes, so the loop resumes after them; an error or a
    // zero count drops the rest.
    while (!bytes.isEmpty()) {
        const auto written = PH_WRITE(descriptor, bytes.data(), static_cast<unsigned>(bytes.size()));
        if (written <= 0)
            return;
        bytes = bytes.sliced(written);
    }
}

QByteArray readAll(int descriptor)
{
    QByteArray bytes;
    // Writing through the duplicate moved the shared file offset to the end, so reading starts
    // with a rewind.
    if (PH_LSEEK(descriptor, 0, SEEK_SET) != 0)
        return bytes;
    char chunk[4096];
    for (;;) {
        const auto got = PH_READ(descriptor, chunk, sizeof chunk);
        if (got <= 0)
            return bytes;
        bytes.append(chunk, got);
    }
}

}  // namespace

StandardErrorCapture::StandardErrorCapture(QList<QByteArray> keptPrefixes)
    : m_lock(captureMutex()), m_keptPrefixes(std::move(keptPrefixes)), m_file(std::tmpfile())
{
    if (m_file == nullptr)
        return;
    // Text buffered before the capture must reach the real standard error, not the file.
    std::fflush(stderr);
    m_savedDescriptor = PH_DUP(kStandardError);
    if (m_savedDescriptor < 0 || PH_DUP2(PH_FILENO(m_file), kStandardError) < 0) {
        if (m_savedDescriptor >= 0)
            PH_CLOSE(m_savedDescriptor);
        m_savedDescriptor = -1;
        std::fclose(m_file);
        m_file = nullptr;
    }
}

StandardErrorCapture::~StandardErrorCapture()
{
    writeAll(kStandardError, restore());
}

QByteArray StandardErrorCapture::restore()
{
    if (m_file == nullptr)
        return {};
    // Flushed while descriptor 2 still points at the file, so buffered library output counts as
    // captured.
    std::fflush(stderr);
    PH_DUP2(m_savedDescriptor, kStandardError);
    PH_CLOSE(m_savedDescriptor);
    m_savedDescriptor = -1;
    QByteArray captured = readAll(PH_FILENO(m_file));
    std::fclose(m_file);
    m_file = nullptr;
    return captured;
}

QStringList StandardErrorCapture::take()
{
    const QByteArray captured = restore();
    QStringList kept;
    QByteArray passedOn;
    qsizetype start = 0;
    while (start < captured.size()) {
        qsizetype end = captured.indexOf('\n', start);
        // The line end stays in the slice; an unfinished last line runs to the end.
        end = end < 0 ? captured.size() : end + 1;
        const QByteArrayView line = QByteArrayView(captured).sliced(start, end - start);
        start = end;
        bool keep = false;
        for (const QByteArray& prefix : std::as_const(m_keptPrefixes))
            keep = keep || line.startsWith(prefix);
        if (!keep) {
            passedOn.append(line);
            continue;
        }
        QByteArrayView text = line;
        while (!text.isEmpty() && (text.back() == '\n' || text.back() == '\r'))
            text.chop(1);
        kept.append(QString::fromLocal8Bit(text));
    }
    writeAll(kStandardError, passedOn);
    return kept;
}

}  // namespace platform
