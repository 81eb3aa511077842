#include "harvest/extraction/PrintFormCopy.h"

#include "platform/ExclusiveFile.h"

#include <QCryptographicHash>
#include <QFile>

using namespace Qt::StringLiterals;

namespace harvest {

namespace {

constexpr qsizetype kMaxStemLength = 80;
constexpr qsizetype kHashDigits = 8;

bool isRejectedChar(QChar c)
{
    if (c.unicode() < 32 || c.unicode() == 127)
        return true;
    switch (c.unicode()) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return true;
        default:
            return false;
    }
}

// Names that Windows opens as devices whatever extension follows them.
bool isDeviceName(const QString& stem)
{
    static const QStringList kDevices = {u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s, u"CONIN$"_s, u"CONOUT$"_s};
    QString upper = stem.toUpper();
    while (upper.endsWith(QLatin1Char(' ')))
        upper.chop(1);
    if (kDevices.contains(upper))
        return true;
    if (upper.size() == 4 && (upper.startsWith(u"COM"_s) || upper.startsWith(u"LPT"_s))) {
        const QChar last = upper.at(3);
        return (last >= QLatin1Char('0') && last <= QLatin1Char('9')) || last == QChar(0x00B9) ||
               last == QChar(0x00B2) || last == QChar(0x00B3);
    }
    return false;
}

QString bounded(const QString& stem, const QString& original)
{
    if (stem.size() <= kMaxStemLength)
        return stem;
    qsizetype keep = kMaxStemLength - kHashDigits - 1;
    if (stem.at(keep - 1).isHighSurrogate())
        --keep;  // never split a surrogate pair
    const QByteArray hash = QCryptographicHash::hash(original.toUtf8(), QCryptographicHash::Sha1).toHex();
    return stem.left(keep) + QLatin1Char('~') + QString::fromLatin1(hash.left(kHashDigits));
}

}  // namespace

QString printFormCopyName(const QString& value)
{
    QString stem;
    stem.reserve(value.size());
    for (const QChar c : value)
        stem += isRejectedChar(c) ? QLatin1Char('_') : c;
    stem.replace(u".."_s, u"__"_s);
    if (isDeviceName(stem.section(QLatin1Char('.'), 0, 0)))
        stem.prepend(QLatin1Char('_'));
    return bounded(stem, value) + u".html"_s;
}

platform::Outcome<> savePrintFormCopy(const QString& folder, const QString& value, const QByteArray& body)
{
    // Written to a new file of its own (created, never opened through a link),
    // then renamed over the name: whatever stood there, a symbolic link
    // included, is replaced and never written through. The temporary file is
    // removed on every failure.
    const QString path = folder + printFormCopyName(value);
    const auto failed = [&path](const QString& reason) {
        return platform::failed(u"Не удалось сохранить печатную форму в файл "_s + path + u": "_s + reason);
    };
    // A file of its own (QFile, whose handle is gone once closed: a temporary
    // file of Qt's keeps Windows from renaming it).
    platform::Outcome<std::unique_ptr<QFile>> created = platform::createPartFile(folder, u".print-form-"_s);
    if (!created)
        return failed(created.error());
    const std::unique_ptr<QFile> file = std::move(created).value();
    const QString partPath = file->fileName();
    // A short write is followed by another for the rest, whose failure gives
    // the system's reason (a full disk, a file size limit).
    const platform::Outcome<> written = platform::writeAll(*file, body);
    file->close();
    if (!written) {
        QFile::remove(partPath);
        return failed(written.error());
    }
    const platform::Outcome<> replaced = platform::replaceFile(partPath, path);
    if (!replaced) {
        QFile::remove(partPath);
        return failed(replaced.error());
    }
    return {};
}

}  // namespace harvest
