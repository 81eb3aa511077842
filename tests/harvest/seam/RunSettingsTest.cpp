// The settings a run takes from the environment: the portal address (a value
// that is set but blank is refused, never replaced by the build's address) and
// the test suite's response limit.
#include "harvest/seam/RunSettings.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable for the scope (nullopt: unset) and puts the
// former value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<QByteArray>& value)
        : m_name(name), m_set(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_set)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_set;
    QByteArray m_old;
};

const QString kBlankPortal =
    u"переменная окружения PLAN_HARVESTER_PORTAL задана, но пуста: адрес портала не задан; задайте адрес вида "
    u"https://сервер или уберите переменную"_s;

TEST(RunSettingsTest, BlankPortalAddressIsRefusedNotReplaced)
{
    struct Case {
        std::optional<QByteArray> value;
        QString portalBase;  // empty: the build's address
        QString refusal;
    };
    const Case cases[] = {
        {QByteArray("https://127.0.0.1:8443"), u"https://127.0.0.1:8443"_s, {}},
        {QByteArray("https://127.0.0.1:8443//"), u"https://127.0.0.1:8443"_s, {}},
#ifndef Q_OS_WIN
        // Windows keeps no empty variables: setting one to nothing removes it.
        {QByteArray(""), {}, kBlankPortal},
#endif
        {QByteArray("   "), {}, kBlankPortal},
        {QByteArray(" \t\n"), {}, kBlankPortal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value->toStdString());
        const ScopedEnvironment portal("PLAN_HARVESTER_PORTAL", c.value);
        const harvest::RunSettings settings = harvest::RunSettings::fromEnvironment();
        EXPECT_EQ(settings.portalBase, c.portalBase);
        EXPECT_EQ(settings.refusal, c.refusal);
    }
    // Unset: the build's address, which is never empty.
    const ScopedEnvironment unset("PLAN_HARVESTER_PORTAL", std::nullopt);
    const harvest::RunSettings settings = harvest::RunSettings::fromEnvironment();
    EXPECT_FALSE(settings.portalBase.isEmpty());
    EXPECT_TRUE(settings.refusal.isEmpty());
}

// Tests may lower the response limit, never raise it; anything else leaves the 64 MB.
TEST(RunSettingsTest, TestResponseLimitOnlyLowersTheLimit)
{
    constexpr qint64 kUsual = qint64(64) * 1024 * 1024;
    EXPECT_EQ(harvest::RunSettings().maxResponseBytes, kUsual);
    struct Case {
        std::optional<QByteArray> value;
        qint64 limit;
    };
    const Case cases[] = {
        {std::nullopt, kUsual},           {QByteArray("1000"), 1000},       {QByteArray("1"), 1},
        {QByteArray("0"), kUsual},        {QByteArray("-5"), kUsual},       {QByteArray("x"), kUsual},
        {QByteArray("67108864"), kUsual}, {QByteArray("67108865"), kUsual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("unset").toStdString());
        const ScopedEnvironment limit("PLAN_HARVESTER_TEST_RESPONSE_LIMIT_BYTES", c.value);
        EXPECT_EQ(harvest::RunSettings::fromEnvironment().maxResponseBytes, c.limit);
    }
}

}  // namespace
