#pragma once

// What a thread that used TLS must give back before it ends, when the process
// ends right after it.
namespace cli {

// Frees the calling thread's OpenSSL state (its error queue and the like).
// OpenSSL frees it itself from the thread's exit handlers, but those run after
// QThread::wait() has returned: a process that exits at once would end with
// that state still held. Call it on the thread, as its last act.
void ReleaseThreadTlsState();

}  // namespace cli
