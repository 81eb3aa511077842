#pragma once

#include "harvest/ControlSnapshot.h"
#include "harvest/RunContext.h"
#include "harvest/RunFrontEnd.h"
#include "harvest/RunSettings.h"

#include <QThread>


#include <atomic>

// TScraper is one harvest run: created held, started once with start(), it
// searches the plan registry for every key phrase, walks the plans found,
// writes the positions table and the workbook, and reports to its front end
// through AppendLog, ShowProgress, ToggleBusy and ReportFinish, each carried
// out on the front end's thread while the run waits.
//
// Use: create it with a snapshot of the controls, the settings and a front end
// that outlives it; connect finished() before start(). With FreeOnTerminate set
// (the default) the object deletes itself (deleteLater) once Execute returns,
// so hold it in a QPointer. Hold()/Release() pause and resume it at its
// checkpoints; Terminate() asks it to stop, and a held run that is terminated
// still ends through its cleanup.
class TScraper : public QThread, private RunContext {
    Q_OBJECT

public:
    // How the run ended.
    enum class End { NotEnded, Completed, Failed, Stopped, Maintenance };

    TScraper(ControlSnapshot controls, RunSettings settings, RunFrontEnd& frontEnd, QObject* parent = nullptr);
    ~TScraper() override;

    void SetFreeOnTerminate(bool free);

    // Pause and resume at the next checkpoint; never inside a report.
    void Hold();
    void Release();
    bool IsHeld() const;

    // Sets the termination flag and releases a held run.
    void Terminate();
    bool IsTerminated() const;
    // Terminate, and also cut short a request in flight, so that the run reaches
    // its cleanup promptly (the program is closing).
    void Abandon();

    // Valid once finished() has been emitted.
    End RunEnd() const;
    QString Result() const;

protected:
    void run() override;

private:
    void Execute();

    // RunContext
    QString PacedFetch(const QString& url, const QString& logPrefix) override;
    QString FetchPage(const QString& url) override;
    const QByteArray& LastBody() const override;
    long LastStatus() const override;
    void RetryLoop(const QString& keyPhrase, const std::function<void()>& block) override;
    void AppendLog(const QString& message) override;
    void ReportResult(const QString& result) override;
    void StepProgress() override;
    output::PositionsTable& Table() override;
    void SetPositionsWritten() override;
    const ControlSnapshot& Controls() const override;
    const RunSettings& Settings() const override;

    struct State;  // the run's fields and working state, defined with Execute
    State* m_state = nullptr;

    ControlSnapshot m_controls;
    RunSettings m_settings;
    RunFrontEnd& m_frontEnd;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_freeOnTerminate{true};
};
