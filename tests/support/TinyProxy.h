#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's tinyproxy, started on a free loopback port with a configuration of
// its own, for runs that go through an HTTP proxy. Stopped when destroyed.
class TinyProxy {
public:
    // Throws std::runtime_error when tinyproxy is missing or does not listen within 10 s.
    TinyProxy();
    // A proxy that serves only clients that send this user name and password
    // (Basic authentication; letters, digits, '-', '.' and '_' only).
    TinyProxy(const QString& user, const QString& password);
    ~TinyProxy();
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    int port() const { return m_port; }
    // tinyproxy's own log so far.
    QString log() const;
    // How many tunnels (CONNECT) it opened to hostPort ("127.0.0.1:PORT").
    int tunnelsTo(const QString& hostPort) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
