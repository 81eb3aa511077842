#include "harvest/uScraper.h"
#include "output/PositionsTable.h"

// Placeholder so that the tree links; the run body arrives with the harvest work.
TScraper::TScraper(ControlSnapshot controls, RunSettings settings, RunFrontEnd& frontEnd, QObject* parent)
    : QThread(parent), m_controls(std::move(controls)), m_settings(std::move(settings)), m_frontEnd(frontEnd)
{
}
TScraper::~TScraper() = default;
void TScraper::SetFreeOnTerminate(bool free) { m_freeOnTerminate = free; }
void TScraper::Hold() {}
void TScraper::Release() {}
bool TScraper::IsHeld() const { return false; }
void TScraper::Terminate() { m_terminated = true; }
bool TScraper::IsTerminated() const { return m_terminated; }
void TScraper::Abandon() { Terminate(); }
TScraper::End TScraper::RunEnd() const { return End::NotEnded; }
QString TScraper::Result() const { return {}; }
void TScraper::run() { Execute(); }
void TScraper::Execute() {}
QString TScraper::PacedFetch(const QString&, const QString&) { return {}; }
QString TScraper::FetchPage(const QString&) { return {}; }
const QByteArray& TScraper::LastBody() const { static const QByteArray empty; return empty; }
long TScraper::LastStatus() const { return 0; }
void TScraper::RetryLoop(const QString&, const std::function<void()>&) {}
void TScraper::AppendLog(const QString&) {}
void TScraper::ReportResult(const QString&) {}
void TScraper::StepProgress() {}
output::PositionsTable& TScraper::Table() { static output::PositionsTable t; return t; }
void TScraper::SetPositionsWritten() {}
const ControlSnapshot& TScraper::Controls() const { return m_controls; }
const RunSettings& TScraper::Settings() const { return m_settings; }
