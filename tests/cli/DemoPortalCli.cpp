/*
 * Starts a demo portal for each test and hands its address, CA file and pass phrase to the
 * command-line runs, which work in the folder that holds the client certificate.
 */
#include "DemoPortalCli.h"

using namespace Qt::StringLiterals;

void trustPortal(CliRunner& cli, const testsupport::DemoPortal& portal)
{
    cli.setEnvironment(u"PLAN_HARVESTER_CA_FILE"_s, portal.caFile());
    cli.setEnvironment(u"PLAN_HARVESTER_KEY_PASSPHRASE"_s, QString::fromUtf8(portal.passphrase()));
}

CliRunner portalRunner(const QString& work, const testsupport::DemoPortal& portal)
{
    CliRunner cli(work, portal.baseUrl());
    trustPortal(cli, portal);
    return cli;
}

void DemoPortalCli::SetUp()
{
    m_portal = std::make_unique<testsupport::DemoPortal>();
    m_portal->installClientCertificate(m_work.path());
}
