#include "output/PositionsTable.h"

#include "platform/ExclusiveFile.h"
#include "platform/Failure.h"
#include "platform/FileSync.h"
#include "platform/ProgramFolder.h"
#include "platform/Tick.h"

#include <QStringEncoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace output {

namespace {

// The value without its leading and trailing characters of code 32 or below.
QStringView trimmedView(QStringView value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value[begin].unicode() <= 32)
        ++begin;
    while (end > begin && value[end - 1].unicode() <= 32)
        --end;
    return value.mid(begin, end - begin);
}

}  // namespace

const QStringList& columnTitles()
{
    static const QStringList kTitles = {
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
    return kTitles;
}

QString headerLine()
{
    QString joined = columnTitles().join(QLatin1Char(';'));
    joined.replace(u";"_s, u"\";\""_s);
    return u"\""_s + joined + u"\""_s;
}

qint64 tableHeaderBytes()
{
    return 3 + headerLine().toUtf8().size() + 2;
}

PositionsTable::PositionsTable() = default;

PositionsTable::~PositionsTable()
{
    if (m_file)
        m_file->close();
}

void PositionsTable::OpenPositionsTable(const QString& folder, const LogSink& log, const NameCheck& companionsFree)
{
    OpenPositionsTable(folder, platform::signedTickCount(), log, companionsFree);
}

void PositionsTable::OpenPositionsTable(const QString& folder, qint32 tick, const LogSink& log,
                                        const NameCheck& companionsFree)
{
    ClosePositionsTable();
    m_folder = folder;
    const auto nameOf = [](qint32 t) { return QString::asprintf("data%d.csv", t); };
    std::unique_ptr<QFile> created;
    const platform::Outcome<qint32> taken = platform::takeFreeTick(
        tick, [this, &nameOf](qint32 t) -> QString { return m_folder + nameOf(t); },
        [&created](const QString& path) -> platform::Outcome<> {
            // Unbuffered: every write is handed to the system at once.
            platform::Outcome<std::unique_ptr<QFile>> file = platform::createNewFile(path, QIODevice::Unbuffered);
            if (!file)
                return platform::failed(file.error());
            created = std::move(file).value();
            return {};
        },
        [&nameOf, &companionsFree](qint32 t) { return !companionsFree || companionsFree(nameOf(t)); });
    if (!taken)
        throw platform::Failure(u"Не удалось создать файл "_s + m_folder + nameOf(tick) + u": "_s + taken.error());
    m_fileName = nameOf(taken.value());
    m_file = std::move(created);
    m_size = 0;
    m_written.reset();

    write(QByteArray("\xEF\xBB\xBF") + headerLine().toUtf8() + QByteArray("\r\n"));
    if (log)
        log(u"Данные будут записываться в файл "_s + platform::nativeFolder(m_folder) + m_fileName);
}

void PositionsTable::continuePositionsTable(const QString& folder, const QString& fileName, qint64 keepBytes,
                                            const LogSink& log)
{
    ClosePositionsTable();
    m_folder = folder;
    m_fileName = fileName;

    // A table is never cut below its header.
    if (keepBytes < tableHeaderBytes()) {
        throw platform::Failure(u"Не удалось продолжить файл "_s + m_folder + m_fileName + u": размер "_s +
                                QString::number(keepBytes) + u" меньше заголовка таблицы"_s);
    }
    auto file = std::make_unique<QFile>(m_folder + m_fileName);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !file->resize(keepBytes) ||
        !file->seek(keepBytes)) {
        throw platform::Failure(u"Не удалось продолжить файл "_s + file->fileName() + u": "_s + file->errorString());
    }
    m_file = std::move(file);
    m_size = keepBytes;
    m_written.reset();
    if (log)
        log(u"Данные будут дописываться в файл "_s + platform::nativeFolder(m_folder) + m_fileName);
}

qint64 PositionsTable::size() const
{
    return m_size;
}

QByteArray PositionsTable::takeWrittenChecksum()
{
    QByteArray sum = m_written.result().toHex();
    m_written.reset();
    return sum;
}

void PositionsTable::syncToDisk()
{
    if (m_file && !platform::syncToDisk(*m_file))
        throw platform::Failure(u"Не удалось записать на диск файл "_s + m_file->fileName() + u": "_s +
                                m_file->errorString());
}

void PositionsTable::WriteField(const QString& value, bool blankLed, bool trimmed)
{
    writeField(blankLed ? "\" " : "\"", trimmed ? trimmedView(value) : QStringView(value), "\";");
}

void PositionsTable::WriteLastField(const QString& value)
{
    writeField("\"", value, "\"\r\n");
}

void PositionsTable::writeField(std::string_view open, QStringView value, std::string_view close)
{
    // The field is built in a buffer kept between fields and written at once.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    m_field.resize(static_cast<qsizetype>(open.size() + close.size()) + utf8.requiredSpace(value.size()));
    char* out = std::copy(open.begin(), open.end(), m_field.data());
    char* const valueEnd = utf8.appendToBuffer(out, value);
    // A line break inside a value would split one row into two lines of the
    // file, and a double quote would end the field early (a value holding
    // "\";\"" would add a field): line breaks become blanks and double quotes
    // apostrophes. Other control characters (NUL, the escape character, DEL)
    // have no place in a table either and become blanks too; a tab stays. None
    // of them occurs inside a multi-byte sequence.
    std::replace_if(
        out, valueEnd,
        [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && byte != '\t') || byte == 0x7F;
        },
        ' ');
    std::replace(out, valueEnd, '"', '\'');
    out = std::copy(close.begin(), close.end(), valueEnd);
    m_field.truncate(out - m_field.data());
    write(m_field);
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

void PositionsTable::write(const QByteArray& bytes)
{
    if (!m_file)
        throw platform::Failure(u"Файл позиций не открыт"_s);
    // A short write is followed by another for the rest, whose failure gives
    // the system's reason (a full disk, a file size limit).
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = m_file->write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            throw platform::Failure(u"Не удалось записать в файл "_s + m_file->fileName() + u": "_s +
                                    m_file->errorString());
        }
        done += written;
    }
    m_written.addData(bytes);
    m_size += bytes.size();
}

}  // namespace output
