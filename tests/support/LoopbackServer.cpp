/*
 * Plays a scripted HTTP peer over plain sockets. The constructor binds and listens before it
 * starts the thread, so port() and url() hold as soon as the object exists. The thread serves one
 * connection at a time, cuts requests out of the byte stream at the blank line and gives each the
 * next response in the queue. The mutex guards that queue and the request record, which a test may
 * read while the thread adds to it; the stop flag and the connection count are atomics.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

QByteArray Response(const QByteArray& statusLine, const QByteArray& body, const QByteArray& extraHeaders)
{
    return statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" +
           body;
}

LoopbackServer::LoopbackServer(QList<QByteArray> responses) : m_responses(std::move(responses))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address asks for port 0, so the kernel picks a free port, and getsockname then
    // puts the picked one into address.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    // Both loops check the flag at least every 20 ms, the poll timeout, so the join is short. The
    // listening socket is closed after it because the thread polls that descriptor until then.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

QByteArray LoopbackServer::url(const char* path) const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port) + path;
}

QList<QByteArray> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackServer::serve()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        serveConnection(fd);
        ::close(fd);
    }
}

void LoopbackServer::serveConnection(int fd)
{
    QByteArray pending;
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        pending.append(buffer, n);
        qsizetype end;
        // One read may bring part of a request or several: a part waits in pending for its blank
        // line, and several are answered in turn. Content-Length is not looked at, so requests are
        // expected to have no body.
        while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
            QByteArray response;
            {
                std::lock_guard lock(m_mutex);
                m_requests.append(pending.left(end));
                if (!m_responses.isEmpty())
                    response = m_responses.takeFirst();
            }
            pending.remove(0, end + 4);
            // Empty once the script has run out, or for an entry left empty on purpose; the
            // request is recorded all the same and the connection stays open.
            if (response.isEmpty())
                continue;  // no answer: the client waits
            if (::send(fd, response.constData(), static_cast<size_t>(response.size()), MSG_NOSIGNAL) < 0)
                return;
        }
    }
}

// Binds to port 0 to learn a free port, then lets it go, so nothing reserves the number for the
// caller.
int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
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

bool AcceptsConnections(int port)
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
