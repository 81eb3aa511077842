/*
 * Makes a folder whose XXXXXX is replaced by random characters, so tests running side by side do
 * not share one; path() adds the slash that file() relies on.
 */
#include "tests/support/TempFolder.h"

#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/ph-test-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder: " + m_dir.errorString().toStdString());
}

QString TempFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TempFolder::file(const QString& name) const
{
    return path() + name;
}

}  // namespace testsupport
