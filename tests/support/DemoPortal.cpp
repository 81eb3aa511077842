/*
 * Runs the portal as a child process and talks to it over HTTPS with libcurl. The constructor
 * spawns it and reads its port, base address and pass phrase from its standard output; the other
 * methods depend on these. All requests go through fetch(), which reports trouble in its result,
 * while control() and requests() turn that into exceptions. The write end of the child's standard
 * input stays open for the object's life, and stop() closes it before ending and reaping the
 * child.
 */
#include "tests/support/DemoPortal.h"

#include <QFile>

#include <curl/curl.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

constexpr int StartTimeoutMs = 20000;

void initCurl()
{
    // The flag is shared by the whole process, so several portals, even on different threads,
    // initialise libcurl once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Keeps the reason phrase of the last status line.
size_t readHeader(char* data, size_t size, size_t count, void* target)
{
    // libcurl passes the line without a terminating zero, so its length must come from size *
    // count.
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 503 Service Unavailable" gives four parts, and those from index 2 on are
        // joined again to "Service Unavailable". When redirects are followed, each status line
        // overwrites the reason of the one before.
        const QList<QByteArray> parts = line.split(' ');
        *static_cast<QString*>(target) = QString::fromLatin1(parts.mid(2).join(' '));
    }
    // Any other return value would make libcurl abort the transfer.
    return size * count;
}

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Reads lines from fd until the three start-up lines have come, the portal
// closes its output, or the deadline passes.
std::vector<std::string> readStartLines(int fd)
{
    std::vector<std::string> lines;
    std::string pending;
    // Fixed once, so that output arriving in small pieces cannot prolong the wait; each round
    // polls only for the time left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    while (lines.size() < 3) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // A signal only interrupts the wait, so the loop goes round again with a freshly computed
        // remainder.
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero is a time-out and a negative value an error; either way the caller gets the lines
        // read so far.
        if (ready <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A read can end in the middle of a line. After "port 8443\nba", the line "port 8443" is
        // taken and "ba" waits in pending for the next read.
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            lines.push_back(pending.substr(0, eol));
            pending.erase(0, eol + 1);
        }
    }
    return lines;
}

// Finds the line that starts with name and a space: "port 8443" gives "8443" for "port". Searching
// with rfind at position 0 tests the start of the line only. A missing line gives an empty string,
// which the constructor treats as a failed start.
std::string valueOf(const std::vector<std::string>& lines, const std::string& name)
{
    for (const std::string& line : lines)
        if (line.rfind(name + " ", 0) == 0)
            return line.substr(name.size() + 1);
    return {};
}

}  // namespace

DemoPortal::DemoPortal(const QStringList& switches)
{
    initCurl();
    int out[2];
    int in[2];
    // Close-on-exec keeps the original pipe descriptors out of the child. If it inherited the
    // write end of its own standard input, it would never see the end of input there. The copies
    // made by dup2 below do not carry the flag and so survive.
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error("cannot make a pipe");
    }

    // Port 0 asks the system for a free port; the real number is read back from the start-up
    // lines.
    std::vector<std::string> args = {PH_DEMO_PORTAL_BINARY, "--port", "0", "--dir", m_folder.path().toStdString(),
                                     "--exit-on-stdin-eof"};
    for (const QString& s : switches)
        args.push_back(s.toStdString());
    // These pointers refer to the strings inside args, so args must be complete before this and
    // must not change until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent then closes its copies of the child's pipe ends. With out[1] still open here,
    // reading would not see the end of output when the child exits early, and would wait for the
    // deadline instead.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        throw std::runtime_error(std::string("cannot start ") + PH_DEMO_PORTAL_BINARY);
    }
    // From here on the members own the child and its input pipe, so stop() can clean up both.
    m_pid = pid;
    m_stdinPipe = in[1];

    const std::vector<std::string> lines = readStartLines(out[0]);
    ::close(out[0]);
    const std::string port = valueOf(lines, "port");
    m_base = QString::fromStdString(valueOf(lines, "base"));
    m_passphrase = QByteArray::fromStdString(valueOf(lines, "passphrase"));
    // A missing port line becomes 0, which the check below rejects.
    m_port = port.empty() ? 0 : std::stoi(port);
    if (m_port <= 0 || m_base.isEmpty() || m_passphrase.isEmpty()) {
        // The destructor does not run when a constructor throws, so the child has to be ended
        // here.
        stop();
        throw std::runtime_error("demo-portal did not start (see its messages above)");
    }
}

DemoPortal::~DemoPortal()
{
    stop();
}

// Closes the child's input, sends SIGTERM and polls up to 500 times with 10 ms pauses, about 5 s,
// before resorting to SIGKILL. Resetting m_stdinPipe and m_pid makes a second call harmless and
// avoids signalling a process number the system may have given to another process.
void DemoPortal::stop()
{
    if (m_stdinPipe >= 0) {
        ::close(m_stdinPipe);
        m_stdinPipe = -1;
    }
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        // With WNOHANG the call returns 0 while the child still runs; its process number means it
        // has ended and been reaped.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

void DemoPortal::installClientCertificate(const QString& toFolder) const
{
    for (const QString& name : {QStringLiteral("01cert.pem"), QStringLiteral("01key.pem")}) {
        const QString target =
            toFolder + (toFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
        // QFile::copy does not overwrite, so an earlier copy must go first. The result is ignored
        // because there may be none.
        QFile::remove(target);
        if (!QFile::copy(m_folder.file(name), target))
            throw std::runtime_error("cannot copy " + name.toStdString() + " to " + target.toStdString());
    }
}

FetchResult DemoPortal::fetch(const QString& targetOrUrl, const FetchOptions& options) const
{
    FetchResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("cannot make a libcurl handle");
        return result;
    }
    const std::string url =
        (targetOrUrl.startsWith(QLatin1Char('/')) ? m_base + targetOrUrl : targetOrUrl).toStdString();
    const std::string ca = caFile().toStdString();
    const std::string cert = m_folder.file(QStringLiteral("01cert.pem")).toStdString();
    const std::string key = m_folder.file(QStringLiteral("01key.pem")).toStdString();
    const std::string pass = m_passphrase.toStdString();
    // Starts empty, so a first byte other than zero shows that libcurl wrote a detailed message;
    // otherwise the general text for the code is used.
    char errors[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    // Keeps libcurl from using signals, which would disturb a program with several threads. The
    // option is read as a long, hence the suffix.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.reason);
    if (options.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    }
    if (options.clientCertificate) {
        curl_easy_setopt(curl, CURLOPT_SSLCERT, cert.c_str());
        curl_easy_setopt(curl, CURLOPT_SSLKEY, key.c_str());
        curl_easy_setopt(curl, CURLOPT_KEYPASSWD, pass.c_str());
    }
    const CURLcode code = curl_easy_perform(curl);
    // Read after a failure too: an answer cut off in its body can leave status 200 together with
    // an error, so callers must test both.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK)
        result.error = QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(code));
    curl_easy_cleanup(curl);
    return result;
}

void DemoPortal::control(const QString& query) const
{
    FetchOptions withCertificate;
    withCertificate.clientCertificate = true;
    const FetchResult r = fetch(QStringLiteral("/__control?") + query, withCertificate);
    if (!r.error.isEmpty() || r.status != 200)
        throw std::runtime_error("demo-portal refused /__control?" + query.toStdString() + ": " +
                                 (r.error.isEmpty() ? r.body.trimmed().toStdString() : r.error.toStdString()));
}

void DemoPortal::addFault(const QString& kind, const QString& params) const
{
    // "fail" with "status=503" becomes "fault=fail&status=503". Nothing is percent-encoded here,
    // so the caller must pass text that is valid in a query.
    control(QStringLiteral("fault=") + kind + (params.isEmpty() ? QString() : QStringLiteral("&") + params));
}

void DemoPortal::reset() const
{
    control(QStringLiteral("action=reset"));
}

QList<PortalRequest> DemoPortal::requests() const
{
    FetchOptions withCertificate;
    withCertificate.clientCertificate = true;
    const FetchResult r = fetch(QStringLiteral("/__log"), withCertificate);
    if (!r.error.isEmpty() || r.status != 200)
        throw std::runtime_error("cannot read the request log: " + r.error.toStdString());
    QList<PortalRequest> out;
    const QList<QByteArray> lines = r.body.split('\n');
    // The first line is not a request and is skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        // This also drops the empty piece that split leaves after a final line end.
        if (f.size() != 8)
            continue;
        PortalRequest req;
        req.arrivalMs = f[0].toLongLong();
        req.doneMs = f[1].toLongLong();
        req.method = QString::fromUtf8(f[2]);
        req.target = QString::fromUtf8(f[3]);
        req.status = f[4].toInt();
        req.connection = QString::fromUtf8(f[5]);
        req.tls = QString::fromUtf8(f[6]);
        req.faults = QString::fromUtf8(f[7]);
        out.append(req);
    }
    return out;
}

harvest::RunSettings portalRunSettings(const DemoPortal& portal, const QString& folder)
{
    harvest::RunSettings s;
    s.portalBase = portal.baseUrl();
    // The file lies in the portal's temporary folder, so the settings are usable only while the
    // portal object lives.
    s.caFile = portal.caFile();
    s.keyPassphrase = portal.passphrase();
    s.folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    s.inactivityTimeoutSeconds = 10;
    s.retryPauseMs = 50;
    s.makeWorkbook = true;
    s.openWorkbook = false;
    return s;
}

}  // namespace testsupport
