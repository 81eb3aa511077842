#pragma once

#include "platform/Outcome.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

// An exclusive lock on a file, held for as long as the object lives: two runs
// (two processes, or two runs of one process) never work on one table at
// once. The lock is the system's advisory lock on the whole file (flock; on
// Windows a lock on a byte beyond any table's end); it binds the runs of this
// program, which all take it, and is released by the system when the process
// ends, also when it is killed.
class FileLock {
public:
    // Locks the file at path without waiting. A failure says why: the file is
    // locked by another run, is no regular file, or cannot be opened.
    static Outcome<std::shared_ptr<FileLock>> take(const QString& path);

    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(std::intptr_t handle) : m_handle(handle) {}

    // A file descriptor, or on Windows a HANDLE.
    std::intptr_t m_handle = -1;
};

}  // namespace platform
