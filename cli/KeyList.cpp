#include "cli/KeyList.h"

#include "harvest/ProxyFile.h"
#include "markup/uLib.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace cli {

std::optional<QStringList> ReadListFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    return TextFileLines(bytes);
}

bool IsBlankList(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!markup::TrimControls(line).isEmpty())
            return false;
    }
    return true;
}

QString EmptyKeyListMessage()
{
    return u"Внесите ключевые фразы для поиска на сайте в список!"_s;
}

}  // namespace cli
