#pragma once

#include "harvest/seam/RunSettings.h"
#include "window/MemoText.h"
#include "window/uMain.h"

#include <QCheckBox>
#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTemporaryDir>

// The window with its message boxes recorded instead of shown; the question
// whether to continue an interrupted run is answered with resumeAnswer.
class TestForm : public window::TMainForm {
public:
    using window::TMainForm::TMainForm;

    QList<QPair<QString, QString>> alerts;
    QStringList questions;
    bool resumeAnswer = false;

protected:
    void showAlert(const QString& caption, const QString& text) override { alerts.append({caption, text}); }
    bool askToResume(const QString& question) override
    {
        questions.append(question);
        return resumeAnswer;
    }
};

// Settings for a window whose program folder is folder (a separator is added).
inline harvest::RunSettings FormSettings(const QString& folder,
                                         const QString& portalBase = QStringLiteral("https://127.0.0.1:1"))
{
    harvest::RunSettings settings;
    settings.portalBase = portalBase;
    settings.folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    settings.openWorkbook = false;
    // The test runner's short pause after a failed request (the window's own
    // default is the real run's 1000 ms).
    settings.retryPauseMs = harvest::RunSettings::fromEnvironment().retryPauseMs;
    return settings;
}

// The log box's lines.
inline QStringList logLines(const window::TMainForm& form)
{
    return window::memo::lines(window::memo::text(*form.LogsMemo));
}

// The inputs that a run locks, in the order of the form.
inline QList<QWidget*> lockedInputs(const window::TMainForm& f)
{
    return {f.KeysMemo,
            f.Keys2Memo,
            f.StartButton,
            f.StructuredCheckBox,
            f.NotStructuredCheckBox,
            f.FZ44CheckBox,
            f.FZ223CheckBox,
            f.FZ94CheckBox,
            f.YearFromSpinEdit,
            f.YearToSpinEdit,
            f.FilterKeys2CheckBox,
            f.FilterStatusCheckBox};
}
