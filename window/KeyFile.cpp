/*
 * Loads and saves key files whole, leaving the encoding to decode() and encode(). Both directions
 * hand failures back as an outcome with a reason.
 */
#include "window/KeyFile.h"

#include "platform/BoundedRead.h"

#include <QFile>
#include <QSaveFile>

namespace window::keyfile {

platform::Outcome<Decoded> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::failed(file.errorString());
    const platform::Outcome<QByteArray> bytes = platform::readBounded(file);
    if (!bytes)
        return platform::failed(bytes.error());
    return decode(bytes.value());
}

platform::Outcome<> write(const QString& path, const QString& text, Encoding encoding)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return platform::failed(file.errorString());
    const QByteArray bytes = encode(text, encoding);
    // QSaveFile collects the bytes in a temporary file and commit() puts it in place of the old
    // one; returning before that discards it. A short write counts as a failure.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return platform::failed(file.errorString());
    return {};
}

}  // namespace window::keyfile
