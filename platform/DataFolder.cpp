/*
 * Settles which folder holds the window's files and creates folders on request. windowDataFolder
 * collects what the system says and hands it to chooseDataFolder, which works on strings alone and
 * touches no disk. Neither makes the chosen folder, so a per-user one may be missing until
 * makeFolder has run.
 */
#include "platform/DataFolder.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

QString normalFolder(const QString& folder)
{
    // cleanPath drops a closing '/' except at the root, so "/usr/bin" and "/usr/bin/" both end as
    // "/usr/bin/" and "/" stays "/". An empty folder would turn into "/".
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

#ifdef Q_OS_WIN
// Windows reports a folder under Program Files as writable by its attributes
// although only an administrator may write there: trying is the only answer.
bool canWriteInto(const QString& folder)
{
    // The X's become a random part, and the probe file is deleted when probe is destroyed.
    QTemporaryFile probe(folder + QStringLiteral("write-probe-XXXXXX"));
    return probe.open();
}

QString userDataFolder()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    return local.isEmpty() ? QString() : QDir::fromNativeSeparators(local) + QStringLiteral("/plan-harvester");
}
#else
bool canWriteInto(const QString& folder)
{
    return QFileInfo(folder).isWritable();
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
#endif

}  // namespace

DataFolder chooseDataFolder(const QString& programFolder, bool programFolderWritable,
                            const QStringList& installedProgramFolders, const QString& userDataFolder)
{
    const QString program = normalFolder(programFolder);
    bool installed = false;
    for (const QString& folder : installedProgramFolders)
        installed = installed || normalFolder(folder) == program;
    // Being writable is not enough: root may write into /usr/bin/, yet the files then go to the
    // user's folder. An empty user folder must be caught here, before normalFolder makes it "/".
    if ((programFolderWritable && !installed) || userDataFolder.isEmpty())
        return {program, false};
    return {normalFolder(userDataFolder), true};
}

DataFolder windowDataFolder()
{
    const QString program = programFolder();
    return chooseDataFolder(program, canWriteInto(program), installedProgramFolders(), userDataFolder());
}

Outcome<> makeFolder(const QString& folder)
{
    std::error_code error;
    const std::filesystem::path path = QFileInfo(folder).filesystemAbsoluteFilePath();
    std::filesystem::create_directories(path, error);
    // An error counts only if no folder is there afterwards, so one that appeared meanwhile is a
    // success.
    if (error && !std::filesystem::is_directory(path))
        return failed(QString::fromLocal8Bit(error.message()));
    if (!std::filesystem::is_directory(path))
        return failed(QStringLiteral("на этом месте лежит файл"));
    return {};
}

}  // namespace platform
