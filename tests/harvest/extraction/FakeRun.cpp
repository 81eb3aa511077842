#include "FakeRun.h"

#include "harvest/seam/RunEvents.h"
#include "platform/Failure.h"

#include <QFile>

using namespace Qt::StringLiterals;

FakeRun::FakeRun(const QString& folder)
{
    m_settings.portalBase = QString::fromUtf16(kPortal);
    m_settings.folder = folder;
    m_settings.retryPauseMs = 0;
    m_table.OpenPositionsTable(folder, 1, {});
}

void FakeRun::serve(const QString& url, const QString& fixture)
{
    serveBytes(url, FixtureBytes(fixture));
}

void FakeRun::serveBytes(const QString& url, const QByteArray& body)
{
    m_pages.insert(url, body);
}

void FakeRun::failTimes(const QString& url, int times)
{
    m_failures.insert(url, times);
}

void FakeRun::stopAtPacedRequest(int n, StopPoint point)
{
    m_stopAt = n;
    m_stopPoint = point;
}

QByteArray FakeRun::tableBytes() const
{
    QFile file(m_settings.folder + m_table.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

QString FakeRun::PacedFetch(const QString& url, const QString& logPrefix)
{
    const bool stop = ++m_pacedCount == m_stopAt;
    if (stop && m_stopPoint == StopPoint::EndOfWait)
        throw RunStopped{};
    AppendLog(logPrefix + url);
    m_requests.append(u"paced "_s + url);
    QString page;
    try {
        page = respond(url);
    } catch (const platform::Failure&) {
        if (stop)
            throw RunStopped{};  // a request that fails under a stop ends the run too
        throw;
    }
    if (stop)
        throw RunStopped{};
    return page;
}

QString FakeRun::FetchPage(const QString& url)
{
    m_requests.append(u"plain "_s + url);
    return respond(url);
}

QString FakeRun::respond(const QString& url)
{
    m_lastBody.clear();
    int& failures = m_failures[url];
    if (failures > 0) {
        --failures;
        m_lastStatus = 503;
        throw platform::Failure(u"Service Unavailable"_s);
    }
    const auto page = m_pages.constFind(url);
    if (page == m_pages.constEnd()) {
        m_lastStatus = 404;
        throw platform::Failure(u"Not Found"_s);
    }
    m_lastStatus = 200;
    m_lastBody = *page;
    return QString::fromUtf8(m_lastBody);
}

void FakeRun::RetryLoop(const QString& keyPhrase, const std::function<void()>& block)
{
    for (int attempt = 1; attempt <= 11; ++attempt) {
        try {
            block();
            return;
        } catch (const platform::Failure& failure) {
            ReportResult(u"ERROR "_s + keyPhrase + u": "_s + failure.message());
        }
    }
}

void FakeRun::ReportResult(const QString& result)
{
    if (result.contains(u"ERROR"_s))
        m_log.append(u"Ошибка: "_s + result);
}

QByteArray FixtureBytes(const QString& name)
{
    QFile file(QString::fromUtf8(PH_EXTRACTION_FIXTURES) + u"/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray TableFileWith(const QStringList& lines)
{
    QString text =
        u"\uFEFF\"Ключевая фраза поиска\";\"Период планирования / финансовый год планирования\";\"План\";"
        u"\"Позиция\";\"Предмет договора/Объект закупки\";\"ОКПД. Код\";\"ОКПД. Наименование\";\"ОКВЭД\";"
        u"\"Количество\";\"Единица измерения\";"
        u"\"Начальная максимальная цена договора / Объём финансового обеспечения, всего\";\"Регион\";"
        u"\"Планируемая дата / год размещения\";\"Срок исполнения договора\";\"Статус размещения\";"
        u"\"Способ закупки\";\"Участие субъектов малого и среднего предпринимательства\";\"Заказчик\";"
        u"\"ИНН заказчика\";\"Контактное лицо\";\"Телефон\";\"E-mail\";\"Тип плана\";\"Ссылка на план\"\r\n"_s;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text.toUtf8();
}
