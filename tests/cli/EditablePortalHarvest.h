#pragma once

#include "DemoPortalCli.h"

#include "tests/support/DemoPortal.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

// The demo portal's fixture plans, copied into a folder of the test and
// edited between two harvests; the portal is started anew on the same port,
// so that the plan links stay the same.
class EditablePortalHarvest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::copyFixturePlans(QStringLiteral(PH_DEMO_FIXTURES_DIR), m_fixtures.path()));
        StartPortal(0);
    }

    void StartPortal(int port)
    {
        m_portal.reset();
        m_portal = std::make_unique<testsupport::DemoPortal>(
            QStringList{QStringLiteral("--no-builtin-fixtures"), QStringLiteral("--fixtures"), m_fixtures.path(),
                        QStringLiteral("--port"), QString::number(port)});
        m_portal->installClientCertificate(m_work.path());
    }

    // Replaces text by replacement in a fixture file; exactly one occurrence.
    void Edit(const QString& file, const QString& text, const QString& replacement)
    {
        const QString path = m_fixtures.file(file);
        QString content = QString::fromUtf8(testsupport::readFile(path));
        ASSERT_EQ(content.count(text), 1) << file.toStdString();
        content.replace(text, replacement);
        ASSERT_TRUE(testsupport::writeFile(path, content.toUtf8()));
    }

    int Harvest(const QStringList& more, CliRunner& cli)
    {
        trustPortal(cli, *m_portal);
        return cli.run(QStringList{QStringLiteral("--years"), QStringLiteral("2026"), QStringLiteral("--dir"),
                                   m_out.path(), QStringLiteral("--no-open")} +
                       more + QStringList{QStringLiteral("ФИКСТУРЫ")});
    }

    testsupport::TempFolder m_fixtures;
    testsupport::TempFolder m_work;
    testsupport::TempFolder m_out;
    std::unique_ptr<testsupport::DemoPortal> m_portal;
};
