/*
 * Names the saved log, turns its lines into bytes and writes them to disk in one go.
 */
#include "harvest/run/LogFile.h"

#include "platform/SystemCodePage.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace harvest {

QString logFileName(qint32 tick)
{
    // The tick is signed, so a negative one gives a name such as "log--5.txt".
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
                // CR LF is taken as one break; without this skip "a\r\nb" would gain an empty
                // line.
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

platform::Outcome<> writeLogFile(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only in commit(), so a failed write leaves an earlier file of
    // that name untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(logFileBytes(lines)) < 0 || !file.commit())
        return platform::failed(file.errorString());
    return {};
}

}  // namespace harvest
