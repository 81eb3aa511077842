#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

// A plain HTTP listener on 127.0.0.1 for tests of the client itself: it answers
// each request with the next scripted raw response (status line, headers and
// body as given) on a kept-alive connection, and records every request as received.
class LoopbackServer {
public:
    explicit LoopbackServer(QList<QByteArray> responses);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    QByteArray url(const char* path) const;
    // The requests received so far, each its request line and headers.
    QList<QByteArray> requests() const;
    // Connections accepted so far.
    int connections() const { return m_connections.load(); }

private:
    void serve();
    void serveConnection(int fd);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_responses;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};

// A response with a body and its Content-Length; extraHeaders end with CR LF each.
QByteArray Response(const QByteArray& statusLine, const QByteArray& body, const QByteArray& extraHeaders = {});

// A loopback port that nothing listens on right now.
int FreeLoopbackPort();

// Whether something accepts connections on the loopback port.
bool AcceptsConnections(int port);
