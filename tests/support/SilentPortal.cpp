/*
 * Holds TCP connections open without writing to them. accept() drains the waiting connections,
 * both on the server's signal and when connections() or cutAll() call it, so these two need not
 * wait for the signal. m_cutting decides whether a newly taken socket is held or aborted.
 */
#include "tests/support/SilentPortal.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace testsupport {

SilentPortal::SilentPortal()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

bool SilentPortal::isListening() const
{
    return m_server.isListening();
}

quint16 SilentPortal::port() const
{
    return m_server.serverPort();
}

QString SilentPortal::baseUrl() const
{
    return u"https://127.0.0.1:%1"_s.arg(port());
}

int SilentPortal::connections()
{
    QCoreApplication::processEvents();
    accept();
    // Cut or closed sockets stay in the list, so the count does not fall.
    return static_cast<int>(m_sockets.size());
}

void SilentPortal::cutAll()
{
    m_cutting = true;
    accept();
    // A QPointer turns null when its socket is deleted, hence the check.
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
}

void SilentPortal::holdAgain()
{
    m_cutting = false;
}

void SilentPortal::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        if (m_cutting)
            socket->abort();
    }
}

}  // namespace testsupport
