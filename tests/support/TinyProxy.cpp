/*
 * Runs tinyproxy as a child process that keeps its configuration, log and pid file in a temporary
 * folder. The constructor returns once the port accepts connections, so a finished object can be
 * used at once. log() reads the log file afresh at each call, and tunnelsTo() counts in that text.
 */
#include "tests/support/TinyProxy.h"

#include "tests/support/LoopbackServer.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;

// An empty user leaves out the BasicAuth line, so this proxy asks for no password.
TinyProxy::TinyProxy() : TinyProxy(QString(), QString())
{
}

TinyProxy::TinyProxy(const QString& user, const QString& password)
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
    if (!user.isEmpty())
        file.write((u"BasicAuth "_s + user + u" "_s + password + u"\n"_s).toUtf8());
    // Closing flushes the buffered text, which tinyproxy must find complete when it starts.
    file.close();
    m_process.setProgram(program);
    // -d keeps tinyproxy in the foreground, so m_process is the proxy itself and the destructor's
    // terminate() reaches it.
    m_process.setArguments({u"-d"_s, u"-c"_s, config});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(u"stdout.txt"_s));
    m_process.start();
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("tinyproxy did not start");
    // 200 tries with 50 ms between them make about 10 s. A try is a real connection, closed
    // without a request.
    for (int i = 0; i < 200; ++i) {
        if (AcceptsConnections(m_port))
            return;
        QThread::msleep(50);
    }
    throw std::runtime_error("tinyproxy does not listen");
}

TinyProxy::~TinyProxy()
{
    m_process.terminate();
    // Waits so that the process is gone before its folder is removed.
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

int TinyProxy::tunnelsTo(const QString& hostPort) const
{
    return static_cast<int>(log().count(u"CONNECT "_s + hostPort + u" HTTP/1."_s));
}
