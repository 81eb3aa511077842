/*
 * Finds the executable's folder and converts folders to the platform's spelling. Without an
 * application object the system is asked directly, because applicationDirPath needs one.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#endif

namespace platform {

QString programFolder()
{
    QString dir;
    if (QCoreApplication::instance() != nullptr) {
        dir = QCoreApplication::applicationDirPath();
    } else {
#if defined(Q_OS_LINUX)
        // Resolving the link gives the executable's real path; without that the folder would be
        // /proc/self.
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        dir = QFileInfo(dir).absolutePath();
#elif defined(Q_OS_WIN)
        std::wstring path(MAX_PATH, L'\0');
        DWORD length = 0;
        // A result equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, ...) until it fits.
        while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
            path.resize(path.size() * 2);
        path.resize(length);
        dir = QFileInfo(QDir::fromNativeSeparators(QString::fromStdWString(path))).absolutePath();
#else
        dir = QDir::currentPath();
#endif
    }
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString nativeFolder(const QString& folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

}  // namespace platform
