#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback server that accepts connections and never answers, so that a
// run's first request stays in flight until the test lets it fail by cutting
// the connections. Lives on the test's thread; its event loop serves it.
class SilentPortal : public QObject {
public:
    SilentPortal()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                if (m_cutting)
                    socket->abort();
            }
        });
    }

    bool isListening() const { return m_server.isListening(); }
    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return static_cast<int>(m_sockets.size()); }

    // Cuts every connection: a request waiting on one fails at once. Later
    // connections are cut as soon as they arrive.
    void cutAll()
    {
        m_cutting = true;
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
    }

    // New connections are held again (those already cut stay cut).
    void holdAgain() { m_cutting = false; }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    bool m_cutting = false;
};
