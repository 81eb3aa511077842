#pragma once

#include "CliRunner.h"

#include "tests/support/DemoPortal.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

// Lets the command-line run cli trust the demo portal's certificate and know
// its client key's pass phrase.
void trustPortal(CliRunner& cli, const testsupport::DemoPortal& portal);

// A command-line run in the working folder work against portal, trusting it.
CliRunner portalRunner(const QString& work, const testsupport::DemoPortal& portal);

// The command-line tests that harvest the demo portal: the portal, its client
// certificate in a working folder, and an output folder.
class DemoPortalCli : public ::testing::Test {
protected:
    void SetUp() override;

    CliRunner Runner() const { return portalRunner(m_work.path(), *m_portal); }

    testsupport::TempFolder m_work;
    testsupport::TempFolder m_out;
    std::unique_ptr<testsupport::DemoPortal> m_portal;
};
