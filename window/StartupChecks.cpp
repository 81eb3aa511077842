/*
 * Picks the first start-up problem that applies and supplies the Russian texts for it. The result
 * depends on the two arguments of check() alone; no file or setting is read.
 */
#include "window/StartupChecks.h"

using namespace Qt::StringLiterals;

namespace window::startup {

namespace {

const QString kExtractHint =
    u"Для корректной работы программы извлеките файлы программы из архива в отдельную папку. "
    u"Это можно сделать, кликнув правой кнопкой мыши на архиве и выбрав пункт меню \"Извлечь все\""_s;

}  // namespace

Problem check(const QString& programFolder, bool tlsLibraryAvailable)
{
    // Comes before the Temp test because a path can match both: "...\Temp\Rar$EXa0.123\" is to be
    // reported as an archive, the more exact cause.
    if (programFolder.contains(u"Rar$"_s, Qt::CaseSensitive))
        return Problem::InsideArchive;
    QString backslashed = programFolder;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The separators on both sides make this match a whole folder name, so "C:\MyTemp\" passes. It
    // also means programFolder must end with a separator.
    if (backslashed.contains(u"\\Temp\\"_s, Qt::CaseInsensitive))
        return Problem::TempFolder;
    if (!tlsLibraryAvailable)
        return Problem::TlsMissing;
    return Problem::None;
}

QString caption()
{
    return u"Внимание!"_s;
}

QString message(Problem problem)
{
    switch (problem) {
        case Problem::None:
            return {};
        case Problem::InsideArchive:
            return u"Вы запустили программу изнутри архива!\r\n"_s + kExtractHint;
        case Problem::TempFolder:
            return u"Программа запущена из временной папки!\r\nСкорее всего, Вы запустили программу изнутри архива.\r\n"_s +
                   kExtractHint;
        case Problem::TlsMissing:
            return u"Программа не обнаружила необходимые для работы файлы!\r\nВероятно, Вы запустили программу изнутри "
                   u"архива!\r\n"_s +
                   kExtractHint;
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return {};
}

}  // namespace window::startup
