#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <mutex>

namespace platform {

// Keeps what a library prints on standard error out of the user's terminal, so
// that its message can go into ours. While the object lives, the process's
// standard error (descriptor 2) points at an anonymous temporary file; take()
// points it back and returns the captured lines that begin with one of the kept
// prefixes. Every other captured line (another thread may write meanwhile) is
// written on to the real standard error then, so nothing is lost, only held
// back for the length of the capture.
//
// One capture works at a time in the process: a capture begun on another
// thread waits until the one under way has been taken (one on the same thread
// may nest). Keep captures short: the
// library calls only. When no temporary file can be made, nothing is captured.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(QList<QByteArray> keptPrefixes);
    // Without take(), every captured line goes on to the real standard error.
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture; the kept lines, without their line ends, decoded from
    // the locale's 8-bit encoding. Empty when called again.
    QStringList take();

private:
    QByteArray restore();

    std::unique_lock<std::recursive_mutex> m_lock;
    QList<QByteArray> m_keptPrefixes;
    std::FILE* m_file = nullptr;
    int m_savedDescriptor = -1;
};

}  // namespace platform
