#include "platform/DataFolder.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

QString normalFolder(const QString& folder)
{
    QString normal = QDir::fromNativeSeparators(QDir::cleanPath(folder));
    if (!normal.endsWith(QLatin1Char('/')))
        normal += QLatin1Char('/');
    return normal;
}

QStringList installedProgramFolders()
{
#ifdef Q_OS_WIN
    return {};
#else
    return {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/bin"),
            QStringLiteral(PH_INSTALL_BINDIR)};
#endif
}

}  // namespace

DataFolder chooseDataFolder(const QString& programFolder, bool programFolderWritable,
                            const QStringList& installedProgramFolders, const QString& userDataFolder)
{
    const QString program = normalFolder(programFolder);
    bool installed = false;
    for (const QString& folder : installedProgramFolders)
        installed = installed || normalFolder(folder) == program;
    if ((programFolderWritable && !installed) || userDataFolder.isEmpty())
        return {program, false};
    return {normalFolder(userDataFolder), true};
}

DataFolder windowDataFolder()
{
    const QString program = programFolder();
    return chooseDataFolder(program, QFileInfo(program).isWritable(), installedProgramFolders(),
                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

Outcome<> makeFolder(const QString& folder)
{
    std::error_code error;
    const std::filesystem::path path = QFileInfo(folder).filesystemAbsoluteFilePath();
    std::filesystem::create_directories(path, error);
    if (error && !std::filesystem::is_directory(path))
        return failed(QString::fromLocal8Bit(error.message()));
    if (!std::filesystem::is_directory(path))
        return failed(QStringLiteral("на этом месте лежит файл"));
    return {};
}

}  // namespace platform
