/*
 * Hands a path to the desktop's opener and reports only whether that could be started, not whether
 * the file was shown.
 */
#include "platform/ShellOpen.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
// windows.h first: shellapi.h uses its declarations.
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on
#endif

namespace platform {

bool openWithShell(const QString& path)
{
#ifdef Q_OS_WIN
    const auto native = QDir::toNativeSeparators(path).toStdWString();
    const auto rc =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", native.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32.
    return rc > 32;
#else
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // The path is passed as one argument, so blanks in it need no quoting.
    return QProcess::startDetached(opener, {path});
#endif
}

}  // namespace platform
