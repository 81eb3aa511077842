#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace portal {

// Milliseconds since the portal started, on the monotonic clock.
long long nowMs();

// One request as the log keeps it.
struct LogEntry {
    long long arrivalMs = 0;  // the request had been read
    long long doneMs = 0;     // the last byte of the answer had been handed to the connection
    std::string method;
    std::string target;  // path and query as sent
    int status = 0;
    std::string connection;  // client address:port
    std::string tls;     // "new" (full handshake before this request), "resumed" (abbreviated handshake), "-" (none)
    std::string faults;  // the fault kinds applied, comma-separated; "-" when none
};

// The request log, kept in memory and appended to a file, both as
// tab-separated lines under a header line:
//   arrival_ms done_ms method target status connection tls faults
class RequestLog {
public:
    static const char* const kHeader;

    // file: where lines are appended as well (truncated now); empty: memory only.
    explicit RequestLog(std::string file);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void add(LogEntry entry);
    // Header line and every entry so far.
    std::string tsv() const;
    // Forgets every entry; the file starts again with its header.
    void clear();

private:
    static std::string line(const LogEntry& entry);
    void openFile();

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::string m_path;
    std::FILE* m_file = nullptr;
};

}  // namespace portal
