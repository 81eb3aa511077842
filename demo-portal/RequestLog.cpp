/*
 * Formats each request as one tab-separated line and keeps it in memory and, if a path was given
 * and could be opened, in a file. The vector and the file handle share one mutex, so both receive
 * the lines in the same order.
 */
#include "RequestLog.h"

#include <chrono>

namespace portal {

namespace {

const auto kStart = std::chrono::steady_clock::now();

// Tabs and line breaks in a field would break the line format.
std::string field(const std::string& value)
{
    // An empty field becomes a dash, so a reader that merges adjacent tabs still finds eight
    // columns.
    std::string out = value.empty() ? "-" : value;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

}  // namespace

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kStart).count();
}

const char* const RequestLog::kHeader = "arrival_ms\tdone_ms\tmethod\ttarget\tstatus\tconnection\ttls\tfaults\n";

RequestLog::RequestLog(std::string file) : m_path(std::move(file))
{
    openFile();
}

RequestLog::~RequestLog()
{
    if (m_file)
        std::fclose(m_file);
}

// Opening with "w" truncates, which is how clear empties the file. If the open fails, m_file stays
// null and add goes on in memory only.
void RequestLog::openFile()
{
    if (m_path.empty())
        return;
    if (m_file)
        std::fclose(m_file);
    m_file = std::fopen(m_path.c_str(), "w");
    if (m_file) {
        std::fputs(kHeader, m_file);
        std::fflush(m_file);
    }
}

std::string RequestLog::line(const LogEntry& e)
{
    return std::to_string(e.arrivalMs) + '\t' + std::to_string(e.doneMs) + '\t' + field(e.method) + '\t' +
           field(e.target) + '\t' + std::to_string(e.status) + '\t' + field(e.connection) + '\t' + field(e.tls) + '\t' +
           field(e.faults) + '\n';
}

void RequestLog::add(LogEntry entry)
{
    // Formatting touches no shared state, so it is done before the lock is taken.
    std::string text = line(entry);
    std::lock_guard lock(m_mutex);
    if (m_file) {
        std::fputs(text.c_str(), m_file);
        std::fflush(m_file);
    }
    m_lines.push_back(std::move(text));
}

std::string RequestLog::tsv() const
{
    std::lock_guard lock(m_mutex);
    std::string out = kHeader;
    for (const std::string& l : m_lines)
        out += l;
    return out;
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
    openFile();
}

}  // namespace portal
