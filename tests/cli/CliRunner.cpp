/*
 * Drives one child process through QProcess. The constructor fixes the program, folder and
 * environment; arguments, environment and child modifier take effect at launch, so the set-up
 * methods come before start(). While finish() and waitForOutput() wait, they call collect(), which
 * appends the child's output to m_out and m_err. out() and err() decode those whole buffers
 * without emptying them, so they can be called repeatedly. The two functions at the end pick lines
 * out of such text.
 */
#include "CliRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtTest/QTest>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <utility>

using namespace Qt::StringLiterals;

CliRunner::CliRunner(QString workingFolder, QString portal) : m_process(std::make_unique<QProcess>())
{
    m_process->setProgram(QStringLiteral(PH_CLI_EXE));
    m_process->setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PLAN_HARVESTER_PORTAL"_s, portal);
    // The child inherits the test's environment, so values set there for these two are dropped; a
    // test that needs one adds it through setEnvironment().
    env.remove(u"PLAN_HARVESTER_CA_FILE"_s);
    env.remove(u"PLAN_HARVESTER_KEY_PASSPHRASE"_s);
    m_process->setProcessEnvironment(env);
    setChildSetUp();
}

// Leaves -1 behind so that only the new object closes the pipe. The moved-from object has no
// process and is fit only for destruction.
CliRunner::CliRunner(CliRunner&& other) noexcept
    : m_process(std::move(other.m_process)),
      m_out(std::move(other.m_out)),
      m_err(std::move(other.m_err)),
      m_brokenOutput(std::exchange(other.m_brokenOutput, -1)),
      m_fileSizeLimit(other.m_fileSizeLimit)
{
}

CliRunner::~CliRunner()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
    if (m_brokenOutput >= 0)
        ::close(m_brokenOutput);
}

void CliRunner::setChildSetUp()
{
    // The modifier runs in the forked child and captures copies, not this, so it stays valid after
    // a move. A setter that changes either field must therefore call setChildSetUp() again.
    const int brokenOutput = m_brokenOutput;
    const rlim_t fileSizeLimit = static_cast<rlim_t>(m_fileSizeLimit);
    m_process->setChildProcessModifier([brokenOutput, fileSizeLimit] {
        // The run answers Ctrl+C unless it was started with it ignored (as a
        // background job of a shell is); the test's own parent may have done so.
        std::signal(SIGINT, SIG_DFL);
        if (brokenOutput >= 0)
            ::dup2(brokenOutput, STDOUT_FILENO);
        if (fileSizeLimit > 0) {
            // SIGXFSZ as a shell gives it: the program itself must see to it
            // that a write past the limit fails (EFBIG) instead of ending it.
            std::signal(SIGXFSZ, SIG_DFL);
            // Soft and hard limit are equal, so an unprivileged child cannot raise its own limit
            // again.
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
}

void CliRunner::limitFileSize(qint64 bytes)
{
    m_fileSizeLimit = bytes;
    setChildSetUp();
}

void CliRunner::breakOutput()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    ::close(fds[0]);
    // Kept open until the destructor, because the child duplicates it only once it has been
    // forked.
    m_brokenOutput = fds[1];
    setChildSetUp();
}

void CliRunner::setEnvironment(const QString& name, const QString& value)
{
    // processEnvironment() returns a copy, so the changed one has to be set again.
    QProcessEnvironment env = m_process->processEnvironment();
    env.insert(name, value);
    m_process->setProcessEnvironment(env);
}

void CliRunner::setStandardErrorFile(const QString& path)
{
    m_process->setStandardErrorFile(path);
}

bool CliRunner::start(const QStringList& arguments)
{
    m_process->setArguments(arguments);
    m_process->start();
    return m_process->waitForStarted(static_cast<int>(kGenerous.count()));
}

void CliRunner::collect()
{
    m_out += m_process->readAllStandardOutput();
    m_err += m_process->readAllStandardError();
}

bool CliRunner::finish(std::chrono::milliseconds timeout)
{
    const bool ended = QTest::qWaitFor(
        [this] {
            collect();
            return m_process->state() == QProcess::NotRunning;
        },
        static_cast<int>(timeout.count()));
    collect();
    return ended;
}

bool CliRunner::waitForOutput(const QString& text, std::chrono::milliseconds timeout)
{
    const QByteArray wanted = text.toUtf8();
    return QTest::qWaitFor(
               [this, &wanted] {
                   collect();
                   // The end of the process stops the wait early but is not success, hence the
                   // second look at m_out below. Matching the collected bytes also finds text that
                   // arrived in two reads.
                   return m_out.contains(wanted) || m_process->state() == QProcess::NotRunning;
               },
               static_cast<int>(timeout.count())) &&
           m_out.contains(wanted);
}

void CliRunner::signal(int number)
{
    // The id is 0 when nothing runs, and kill() with 0 would signal the test's own process group.
    const qint64 pid = m_process->processId();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), number);
}

bool CliRunner::running() const
{
    return m_process->state() != QProcess::NotRunning;
}

int CliRunner::exitCode() const
{
    return m_process->exitCode();
}

bool CliRunner::exitedNormally() const
{
    return m_process->exitStatus() == QProcess::NormalExit;
}

QString CliRunner::out()
{
    collect();
    return QString::fromUtf8(m_out);
}

QString CliRunner::err()
{
    collect();
    return QString::fromUtf8(m_err);
}

int CliRunner::run(const QStringList& arguments)
{
    // -1 also stands for a failed start and for an end by a signal, where exitCode() means
    // nothing.
    if (!start(arguments) || !finish())
        return -1;
    return exitedNormally() ? exitCode() : -1;
}

QStringList LinesHolding(const QString& log, const QString& text)
{
    QStringList found;
    const QStringList lines = log.split(QRegularExpression(u"\r?\n"_s));
    for (const QString& line : lines) {
        if (line.contains(text))
            found.append(line);
    }
    return found;
}

QStringList MessagesAfter(const QString& log, const QString& prefix)
{
    QStringList found;
    // With prefix "Saved ", the line "10:15:02: Saved a.csv" has the marker at 8, and mid(8 + 2 +
    // 6) gives "a.csv". A marker at 0 has no timestamp before it and is passed over.
    const QString marker = u": "_s + prefix;
    const QStringList lines = log.split(QRegularExpression(u"\r?\n"_s));
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(marker);
        if (at > 0)
            found.append(line.mid(at + 2 + prefix.size()));
    }
    return found;
}
