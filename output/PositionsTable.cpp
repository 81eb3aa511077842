#include "output/PositionsTable.h"

#include "markup/uLib.h"
#include "platform/Failure.h"
#include "platform/ProgramFolder.h"
#include "platform/Tick.h"

using namespace Qt::StringLiterals;

namespace output {

namespace {

// A line break inside a value would split one row into two lines of the file.
QString WithoutLineBreaks(const QString& value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString out = value;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

}  // namespace

const QStringList& ColumnTitles()
{
    static const QStringList titles = {
        u"Ключевая фраза поиска"_s,
        u"Период планирования / финансовый год планирования"_s,
        u"План"_s,
        u"Позиция"_s,
        u"Предмет договора/Объект закупки"_s,
        u"ОКПД. Код"_s,
        u"ОКПД. Наименование"_s,
        u"ОКВЭД"_s,
        u"Количество"_s,
        u"Единица измерения"_s,
        u"Начальная максимальная цена договора / Объём финансового обеспечения, всего"_s,
        u"Регион"_s,
        u"Планируемая дата / год размещения"_s,
        u"Срок исполнения договора"_s,
        u"Статус размещения"_s,
        u"Способ закупки"_s,
        u"Участие субъектов малого и среднего предпринимательства"_s,
        u"Заказчик"_s,
        u"ИНН заказчика"_s,
        u"Контактное лицо"_s,
        u"Телефон"_s,
        u"E-mail"_s,
        u"Тип плана"_s,
        u"Ссылка на план"_s,
    };
    return titles;
}

QString HeaderLine()
{
    QString joined = ColumnTitles().join(QLatin1Char(';'));
    joined.replace(u";"_s, u"\";\""_s);
    return u"\""_s + joined + u"\""_s;
}

PositionsTable::PositionsTable() = default;

PositionsTable::~PositionsTable()
{
    if (m_file)
        m_file->close();
}

void PositionsTable::OpenPositionsTable(const QString& folder, const LogSink& log)
{
    OpenPositionsTable(folder, platform::SignedTickCount(), log);
}

void PositionsTable::OpenPositionsTable(const QString& folder, qint32 tick, const LogSink& log)
{
    ClosePositionsTable();
    m_folder = folder;
    m_fileName = QString::asprintf("data%d.csv", tick);

    auto file = std::make_unique<QFile>(m_folder + m_fileName);
    // Unbuffered: every write is handed to the system at once.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw platform::Failure(u"Не удалось создать файл "_s + file->fileName() + u": "_s + file->errorString());
    m_file = std::move(file);

    write(QChar(0xFEFF) + HeaderLine() + u"\r\n"_s);
    if (log)
        log(u"Данные будут записываться в файл "_s + platform::NativeFolder(m_folder) + m_fileName);
}

void PositionsTable::WriteField(const QString& value, bool blankLed, bool trimmed)
{
    const QString text = WithoutLineBreaks(trimmed ? markup::TrimControls(value) : value);
    write((blankLed ? u"\" "_s : u"\""_s) + text + u"\";"_s);
}

void PositionsTable::WriteLastField(const QString& value)
{
    write(u"\""_s + WithoutLineBreaks(value) + u"\"\r\n"_s);
}

void PositionsTable::ClosePositionsTable()
{
    if (!m_file)
        return;
    m_file->close();
    m_file.reset();
}

bool PositionsTable::isOpen() const
{
    return m_file != nullptr;
}

QString PositionsTable::fileName() const
{
    return m_fileName;
}

QString PositionsTable::folder() const
{
    return m_folder;
}

void PositionsTable::write(const QString& text)
{
    if (!m_file)
        throw platform::Failure(u"Файл позиций не открыт"_s);
    const QByteArray bytes = text.toUtf8();
    if (m_file->write(bytes) != bytes.size())
        throw platform::Failure(u"Не удалось записать в файл "_s + m_file->fileName() + u": "_s + m_file->errorString());
}

}  // namespace output
