/*
 * Keeps one run's log file: lines become bytes in the system's code page, go straight to the file,
 * and are counted and hashed on the way. That size and SHA-256 let finish() tell whether the file
 * already equals the log as shown, without reading it back. start() comes first, then append() as
 * often as needed, then finish(), which renames, rewrites if needed and adds the last line. The
 * first failure is stored in m_error, closes the file and turns later writes into no-ops, so
 * finish() is where the caller learns of it.
 */
#include "harvest/record/LogFile.h"

#include "platform/ExclusiveFile.h"
#include "platform/SystemCodePage.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace harvest {

QString logFileName(qint32 tick)
{
    return u"log-"_s + QString::number(tick) + u".txt"_s;
}

QByteArray logFileBytes(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        const qsizetype size = line.size();
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('\r')) {
                // A CR LF pair is one break, so its LF is skipped: "a\r\nb" gives a, CR LF, b, CR
                // LF, while "a\r\r\nb" gets two breaks after a.
                if (i + 1 < size && line.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                text += u"\r\n"_s;
            } else if (c == QLatin1Char('\n')) {
                text += u"\r\n"_s;
            } else {
                text += c;
            }
        }
        text += u"\r\n"_s;
    }
    return platform::toSystemCodePage(text);
}

RunLogFile::RunLogFile() = default;

RunLogFile::~RunLogFile() = default;

void RunLogFile::start(const QString& folder, qint32 tick, const QStringList& lines)
{
    // Set before the file exists, so path() names the file asked for even when creating it fails.
    m_path = folder + logFileName(tick);
    m_error.clear();
    m_written.reset();
    m_size = 0;
    m_file.reset();
    const platform::Outcome<qint32> taken = platform::takeFreeTick(
        tick, [&folder](qint32 t) -> QString { return folder + logFileName(t); },
        [this](const QString& path) -> platform::Outcome<> {
            // Unbuffered: every line is handed to the system at once.
            platform::Outcome<std::unique_ptr<QFile>> file = platform::createNewFile(path, QIODevice::Unbuffered);
            if (!file)
                return platform::failed(file.error());
            m_file = std::move(file).value();
            return {};
        });
    if (!taken) {
        fail(taken.error());
        return;
    }
    m_path = folder + logFileName(taken.value());
    write(logFileBytes(lines));
}

void RunLogFile::append(const QString& line)
{
    write(logFileBytes({line}));
}

void RunLogFile::write(const QByteArray& bytes)
{
    if (!m_error.isEmpty() || !m_file)
        return;
    // A short write is followed by another for the rest, whose failure gives
    // the system's reason (a full disk, a file size limit).
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = m_file->write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            fail(m_file->errorString());
            return;
        }
        done += written;
    }
    // Reached only when all bytes were written, so size and hash describe the file as long as
    // m_error is empty.
    m_written.addData(bytes);
    m_size += bytes.size();
}

void RunLogFile::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? u"неизвестная ошибка"_s : reason;
    if (m_file)
        m_file->close();
}

platform::Outcome<> RunLogFile::finish(const QString& folder, qint32 tick, const std::optional<QStringList>& shownLines,
                                       const std::function<QString(const QString& fileName)>& lastLine)
{
    if (!m_file && m_error.isEmpty())
        return platform::failed(u"файл лога не создан"_s);
    // A file that already has the wanted name is left alone: its own name would count as taken and
    // push it to a later tick.
    if (m_error.isEmpty() && folder + logFileName(tick) != m_path) {
        // Closed while it is renamed (some systems rename no open file), then
        // opened again for the rest.
        m_file->close();
        const QString from = m_path;
        const platform::Outcome<qint32> taken = platform::takeFreeTick(
            tick, [&folder](qint32 t) -> QString { return folder + logFileName(t); },
            [&from](const QString& path) { return platform::renameWithoutReplacing(from, path); });
        if (!taken) {
            fail(taken.error());
        } else {
            m_path = folder + logFileName(taken.value());
            m_file->setFileName(m_path);
            // Append keeps the lines already written; WriteOnly alone would truncate the file on
            // opening.
            if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                fail(m_file->errorString());
        }
    }
    if (m_error.isEmpty() && shownLines) {
        // Lines the file was not given: it is written anew from the log as shown.
        const QByteArray shown = logFileBytes(*shownLines);
        if (shown.size() != m_size ||
            QCryptographicHash::hash(shown, QCryptographicHash::Sha256) != m_written.result()) {
            if (!m_file->resize(0) || !m_file->seek(0))
                fail(m_file->errorString());
            // Size and hash start over with the file; should emptying it have failed, write()
            // returns at once because m_error is set.
            m_written.reset();
            m_size = 0;
            write(shown);
        }
    }
    // Comes after rename and rewrite: the line quotes the final name, and the comparison above
    // must not see it.
    append(lastLine(QFileInfo(m_path).fileName()));
    if (m_file)
        m_file->close();
    if (!m_error.isEmpty())
        return platform::failed(m_error);
    return {};
}

QString RunLogFile::path() const
{
    return m_path;
}

}  // namespace harvest
