#include "harvest/seam/RunSettings.h"

#include "platform/ProgramFolder.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString fromEnv(const char* name, const char* buildValue)
{
    const QByteArray value = qgetenv(name);
    if (!value.isEmpty())
        return QString::fromLocal8Bit(value);
    return QString::fromUtf8(buildValue);
}

// The test suite's pause after a failed attempt, from
// PLAN_HARVESTER_TEST_RETRY_PAUSE_MS: a whole number of milliseconds from 0 to
// the usual pause; anything else leaves the usual pause.
int testRetryPauseMs(int usual)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("PLAN_HARVESTER_TEST_RETRY_PAUSE_MS", &ok);
    return ok && value >= 0 && value <= usual ? value : usual;
}

// The test suite's response limit, from PLAN_HARVESTER_TEST_RESPONSE_LIMIT_BYTES:
// a whole number of bytes from 1 to the usual limit; anything else leaves the
// usual limit (a test can only lower it).
qint64 testResponseLimit(qint64 usual)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable("PLAN_HARVESTER_TEST_RESPONSE_LIMIT_BYTES").toLongLong(&ok);
    return ok && value >= 1 && value <= usual ? value : usual;
}

}  // namespace

namespace harvest {

RunSettings RunSettings::fromEnvironment()
{
    RunSettings s;
    s.portalBase = fromEnv("PLAN_HARVESTER_PORTAL", PH_PORTAL_BASE_URL);
    if (qEnvironmentVariableIsSet("PLAN_HARVESTER_PORTAL") &&
        qEnvironmentVariable("PLAN_HARVESTER_PORTAL").trimmed().isEmpty()) {
        s.portalBase.clear();
        s.refusal =
            u"переменная окружения PLAN_HARVESTER_PORTAL задана, но пуста: адрес портала не задан; задайте адрес "
            u"вида https://сервер или уберите переменную"_s;
    }
    while (s.portalBase.endsWith(QLatin1Char('/')))
        s.portalBase.chop(1);
    s.caFile = fromEnv("PLAN_HARVESTER_CA_FILE", PH_PORTAL_CA_FILE);
    const QByteArray pass = qgetenv("PLAN_HARVESTER_KEY_PASSPHRASE");
    s.keyPassphrase = pass.isEmpty() ? QByteArray(PH_TLS_KEY_PASSPHRASE) : pass;
    s.folder = platform::programFolder();
    s.retryPauseMs = testRetryPauseMs(s.retryPauseMs);
    s.maxResponseBytes = testResponseLimit(s.maxResponseBytes);
    return s;
}

QString RunSettings::portalHost() const
{
    return QUrl(portalBase).host();
}

}  // namespace harvest
