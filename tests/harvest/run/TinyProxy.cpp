/*
 * Runs a tinyproxy process on a loopback port and reads back its log. The constructor takes a
 * port, writes a configuration into m_dir, starts the program and returns only once the port
 * accepts a connection, so a constructed object can be used at once. A missing program, or one
 * that does not start or listen, ends in std::runtime_error. The configuration and log() name the
 * same log file, which tunnelsTo() searches.
 */
#include "TinyProxy.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

bool acceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose an unused port; getsockname then writes the chosen one back
    // into address.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

TinyProxy::TinyProxy()
{
    const QString program = QStandardPaths::findExecutable(u"tinyproxy"_s, {u"/usr/bin"_s, u"/usr/sbin"_s});
    if (program.isEmpty())
        throw std::runtime_error("tinyproxy is not installed (scripts/setup.sh installs it)");
    m_port = FreeLoopbackPort();
    const QString config = m_dir.filePath(u"tinyproxy.conf"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write tinyproxy.conf");
    // No ConnectPort line: tunnels to every port are allowed (the portal's is random).
    file.write(
        u"Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\n"
        u"LogFile \"%2\"\nLogLevel Info\nPidFile \"%3\"\n"_s.arg(m_port)
            .arg(m_dir.filePath(u"tinyproxy.log"_s), m_dir.filePath(u"tinyproxy.pid"_s))
            .toUtf8());
    // Closing flushes the buffered text, so the configuration is on disk before the child process
    // reads it.
    file.close();
    m_process.setProgram(program);
    // With -d tinyproxy stays in the foreground, so m_process is the server itself and terminate()
    // reaches it.
    m_process.setArguments({u"-d"_s, u"-c"_s, config});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(u"stdout.txt"_s));
    m_process.start();
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("tinyproxy did not start");
    // A started process may not listen yet, so the port is tried up to 200 times with 50 ms
    // pauses, about 10 seconds.
    for (int i = 0; i < 200; ++i) {
        if (acceptsConnections(m_port))
            return;
        QThread::msleep(50);
    }
    throw std::runtime_error("tinyproxy does not listen");
}

TinyProxy::~TinyProxy()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TinyProxy::log() const
{
    QFile file(m_dir.filePath(u"tinyproxy.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The closing " HTTP/1." fits versions 1.0 and 1.1 and ends the port: a count for port 844 does
// not take in 8443. An unreadable log counts as 0.
int TinyProxy::tunnelsTo(const QString& hostPort) const
{
    return static_cast<int>(log().count(u"CONNECT "_s + hostPort + u" HTTP/1."_s));
}
