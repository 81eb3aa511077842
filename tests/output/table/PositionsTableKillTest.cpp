#include "TableWriterRows.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

qsizetype CountLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count("\r\n");
}

// A process killed hard while it writes rows leaves a file whose every
// complete line is intact, and whose unfinished tail is the start of the next row.
TEST(PositionsTableKillTest, KilledWriterLeavesEveryCompleteLineIntact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u"/"_s;
    const QString path = folder + u"data99.csv"_s;

    QProcess writer;
    writer.start(QString::fromLocal8Bit(PH_TABLE_WRITER), {folder, u"99"_s});
    ASSERT_TRUE(writer.waitForStarted(30000)) << writer.errorString().toStdString();

    // Let it write a few hundred rows (the header is the first line).
    const QDeadlineTimer deadline(60000);
    while (CountLines(path) < 300 && !deadline.hasExpired() && writer.state() == QProcess::Running)
        QThread::msleep(5);
    ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished(30000));
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF\""));
    qsizetype at = bytes.indexOf("\r\n") + 2;  // behind the header line
    ASSERT_GT(at, 2);
    int row = 0;
    for (;;) {
        const QByteArray expected = TestRowBytes(row);
        const QByteArray rest = bytes.mid(at);
        if (rest.size() < expected.size()) {
            // The unfinished last row: a beginning of the row that was being written.
            EXPECT_TRUE(expected.startsWith(rest)) << "row " << row << " tail: " << rest.toStdString();
            break;
        }
        ASSERT_EQ(rest.left(expected.size()), expected) << "row " << row;
        at += expected.size();
        ++row;
    }
    EXPECT_GE(row, 299);
}

}  // namespace
