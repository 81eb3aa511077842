/*
 * Small independent file helpers that report file errors through an empty result or false instead
 * of an exception.
 */
#include "tests/support/Files.h"

#include "platform/SystemCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool copyFixturePlans(const QString& source, const QString& target)
{
    const QDir from(source);
    for (const QString& plan : from.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir planFolder(from.filePath(plan));
        if (!QDir(target).mkpath(plan))
            return false;
        for (const QString& file : planFolder.entryList(QDir::Files)) {
            // QFile::copy refuses to overwrite, so a file already in the target makes the whole
            // call fail, leaving the earlier copies in place.
            if (!QFile::copy(planFolder.filePath(file), QDir(target).filePath(plan + QLatin1Char('/') + file)))
                return false;
        }
    }
    return true;
}

QStringList filesIn(const QString& folder, const QString& pattern)
{
    // Names sort as text, so "data10.csv" comes before "data2.csv".
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

QList<QByteArray> tableLines(const QString& path)
{
    QByteArray bytes = readFile(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (!bytes.endsWith("\r\n"))
        return {};
    // Without this, split would add an empty last line: "a\r\nb\r\n" must give two lines, not
    // three.
    bytes.chop(2);
    // split takes a single character, so a lone LF inside the file also separates lines.
    bytes.replace("\r\n", "\n");
    return bytes.split('\n');
}

bool isPlantedLink(const QString& path)
{
#ifdef Q_OS_WIN
    // A shell link's header: its size, 0x4C, as a little-endian 32-bit number.
    const QFileInfo info(path);
    return info.isFile() && readFile(path).startsWith(QByteArray("\x4C\0\0\0", 4));
#else
    return QFileInfo(path).isSymLink();
#endif
}

bool systemCodePageHoldsCyrillic()
{
    const QString letters = QStringLiteral(u"Ключ");
    // Letters the code page lacks do not survive the round trip, so the comparison fails.
    return platform::fromSystemCodePage(platform::toSystemCodePage(letters)) == letters;
}

}  // namespace testsupport
