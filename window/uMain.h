#pragma once

#include "harvest/seam/RunSettings.h"
#include "window/KeyFile.h"

#include <QRect>
#include <QWidget>

#include <memory>

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace harvest {
class TScraper;
struct ControlSnapshot;
struct UnfinishedRun;
}  // namespace harvest

namespace window {

class GradientProgressBar;
class WindowFrontEnd;

// The program's one window. The operator edits the key phrases and the subject
// words, sets the filters and starts, pauses and stops harvest runs; the log box
// and the progress bar follow the run. On first showing the window makes the
// start-up checks, sets the year boxes, greets and loads "keys.txt" and
// "keys2.txt"; on closing it writes both lists back and ends a run still under
// way before the program ends.
//
// One run works at a time. The window owns the current run and learns of its
// end from one signal only: the run's finished(), delivered through the
// window's own event loop. From then on it never pauses or stops that run; it
// releases it, and Start may create the next one.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    // settings.folder is where the key files live and where runs write their
    // files: the program's folder, or the user's folder for an installed
    // program (platform::DataFolder); it is made at start-up when missing.
    explicit TMainForm(harvest::RunSettings settings, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The folder of the program file, which the start-up checks look at; the
    // settings' folder unless set. Before the window is shown.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    // Whether a start-up check failed; the program then ends.
    bool startupRefused() const { return m_startupRefused; }
    // Whether a run has been started and has not finished yet.
    bool runIsActive() const;

    // The window's controls, under their names. Owned by the window.
    QLabel* Label1 = nullptr;
    QPlainTextEdit* KeysMemo = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Keys2Memo = nullptr;
    QCheckBox* FilterKeys2CheckBox = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* LogsMemo = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* StructuredCheckBox = nullptr;
    QCheckBox* NotStructuredCheckBox = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label8 = nullptr;
    QSpinBox* YearFromSpinEdit = nullptr;
    QLabel* Label9 = nullptr;
    QSpinBox* YearToSpinEdit = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* FZ44CheckBox = nullptr;
    QCheckBox* FZ223CheckBox = nullptr;
    QCheckBox* FZ94CheckBox = nullptr;
    QCheckBox* FilterStatusCheckBox = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* PauseButton = nullptr;
    QPushButton* StopButton = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* IntervalSpinEdit = nullptr;
    QLabel* Label7 = nullptr;
    GradientProgressBar* ProgressBar = nullptr;
    QFileDialog* OpenDialog1 = nullptr;

    void FormShow();
    void StartButtonClick();
    void PauseButtonClick();
    void StopButtonClick();
    bool KeysMemoKeyDown(QKeyEvent* event);
    bool Keys2MemoKeyDown(QKeyEvent* event);
    bool LogsMemoKeyDown(QKeyEvent* event);
    void Label7Click();

    // KeysMemo takes the content of a key file (Label7Click after the dialog).
    void loadKeysFrom(const QString& path);

    // The values of the input controls that a run reads.
    harvest::ControlSnapshot takeSnapshot() const;

Q_SIGNALS:
    // The current run has ended: its finished() has reached the window, which
    // has released it.
    void runEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows a modal message box with one OK button. Tests override it.
    virtual void showAlert(const QString& caption, const QString& text);
    // Asks, in a modal message box with the buttons "Да" and "Нет", whether to
    // continue an interrupted run; true for "Да". Tests override it.
    virtual bool askToResume(const QString& question);
    // The question for an interrupted run of the same key phrases.
    static QString resumeQuestion(const harvest::UnfinishedRun& run);

private:
    // A control's place at the design size and how it follows a resize.
    enum class Anchor { TopLeft, BottomLeft, GrowDown, GrowDownRight, Bottom };
    struct Placement {
        QWidget* widget = nullptr;
        QRect design;
        Anchor anchor = Anchor::TopLeft;
    };

    // The layout (uMainLayout.cpp): the controls, their tab order and places.
    void buildLayout();
    void createControls();
    void setTabOrder();
    void placeControls();
    void addLine(const QString& line);
    void addTimestampedLine(const QString& message);

    void FormClose();
    void makeDataFolder();
    void loadKeyFile(QPlainTextEdit& box, const QString& fileName, keyfile::Encoding& encoding, bool& readFailed);
    void saveKeyFile(const QPlainTextEdit& box, const QString& fileName, keyfile::Encoding encoding, bool readFailed);
    void endRunOnDestruction();
    void onRunFinished();
    void onCloseTimeout();

    harvest::RunSettings m_settings;
    QString m_programFolder;
    std::unique_ptr<WindowFrontEnd> m_frontEnd;
    QList<Placement> m_placements;

    // The current run: set by Start, released when its finished() arrives.
    harvest::TScraper* m_run = nullptr;

    keyfile::Encoding m_keysEncoding = keyfile::Encoding::SystemCodePage;
    keyfile::Encoding m_keys2Encoding = keyfile::Encoding::SystemCodePage;
    // A key file that exists but could not be read is never overwritten.
    bool m_keysReadFailed = false;
    bool m_keys2ReadFailed = false;

    bool m_shown = false;
    bool m_startupRefused = false;
    bool m_closing = false;
};

}  // namespace window
