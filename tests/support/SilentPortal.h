#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

// A loopback server standing in for a portal that does not answer: it accepts
// connections and sends nothing, so that a run's request stays in flight until
// the test lets it fail by cutting the connections. Once cutting, it cuts
// every later connection as soon as it arrives (a portal that drops every
// request). Lives on the test's thread; connections() lets it take what has
// arrived.
class SilentPortal : public QObject {
public:
    SilentPortal();

    bool isListening() const;
    quint16 port() const;
    // "https://127.0.0.1:<port>"
    QString baseUrl() const;
    // Connections accepted so far (pending events are processed first).
    int connections();

    // Cuts every connection: a request waiting on one fails at once. Later
    // connections are cut as soon as they arrive.
    void cutAll();
    // New connections are held again (those already cut stay cut).
    void holdAgain();

private:
    void accept();

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    bool m_cutting = false;
};

}  // namespace testsupport
