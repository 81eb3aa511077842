#include "harvest/seam/RunSettings.h"

#include "platform/ProgramFolder.h"

#include <QUrl>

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

}  // namespace

namespace harvest {

RunSettings RunSettings::fromEnvironment()
{
    RunSettings s;
    s.portalBase = fromEnv("PLAN_HARVESTER_PORTAL", PH_PORTAL_BASE_URL);
    while (s.portalBase.endsWith(QLatin1Char('/')))
        s.portalBase.chop(1);
    s.caFile = fromEnv("PLAN_HARVESTER_CA_FILE", PH_PORTAL_CA_FILE);
    const QByteArray pass = qgetenv("PLAN_HARVESTER_KEY_PASSPHRASE");
    s.keyPassphrase = pass.isEmpty() ? QByteArray(PH_TLS_KEY_PASSPHRASE) : pass;
    s.folder = platform::programFolder();
    s.retryPauseMs = testRetryPauseMs(s.retryPauseMs);
    return s;
}

QString RunSettings::portalHost() const
{
    return QUrl(portalBase).host();
}

}  // namespace harvest
