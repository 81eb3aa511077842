#include "output/TableLineReader.h"

#include "platform/Failure.h"

#include <QDir>

namespace output {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kReadChunk = qint64{64} * 1024;

}  // namespace

TableLineReader::TableLineReader(const QString& path)
    : m_file(path), m_decoder(QStringConverter::Utf8)  // the default flags drop a leading byte-order mark
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw platform::Failure(
            u"Не удалось открыть файл \"%1\": %2"_s.arg(QDir::toNativeSeparators(path), m_file.errorString()));
}

bool TableLineReader::fill()
{
    m_buffer.clear();
    m_pos = 0;
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = m_file.read(chunk.data(), chunk.size());
        if (got < 0)
            throw platform::Failure(u"Не удалось прочитать файл \"%1\": %2"_s.arg(
                QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
        if (got == 0)
            return false;
        m_buffer = m_decoder.decode(QByteArrayView(chunk.constData(), got));
        // A chunk may end inside a multi-byte character and decode to nothing yet.
        if (!m_buffer.isEmpty())
            return true;
    }
}

bool TableLineReader::readLine(QString& line)
{
    // Emptied, not released: a caller that reads into the same string again
    // reuses its memory.
    line.resize(0);
    bool haveLine = false;
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return haveLine;
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (m_buffer.at(m_pos) == u'\n') {
                ++m_pos;
                continue;
            }
        }
        haveLine = true;
        const QChar* data = m_buffer.constData();
        qsizetype end = m_pos;
        while (end < m_buffer.size() && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        line.append(QStringView(m_buffer).mid(m_pos, end - m_pos));
        if (end < m_buffer.size()) {
            m_skipLineFeed = data[end] == u'\r';
            m_pos = end + 1;
            return true;
        }
        m_pos = end;
    }
}

}  // namespace output
