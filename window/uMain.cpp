/*
 * Turns clicks, key presses and show and close events into steps on one background harvest run,
 * and loads and saves the two key lists around the session. Start takes a snapshot of the
 * controls, may swap it for the inputs of an unfinished run, and hands it to a new TScraper; Pause
 * and Stop then reach that run through m_run. A non-null m_run means a run is active, and it
 * returns to null only after the run's thread has been waited for. Closing during a run takes two
 * passes: the first close is ignored, and onRunFinished closes again. A run that outlasts
 * kExitWaitMs during closing or destruction ends the whole process.
 */
#include "window/uMain.h"

#include "harvest/frontend/FrontEndTexts.h"
#include "harvest/record/Continuation.h"
#include "harvest/run/LastHarvestStep.h"
#include "harvest/run/uScraper.h"
#include "harvest/seam/ControlSnapshot.h"
#include "markup/uLib.h"
#include "platform/DataFolder.h"
#include "platform/LogTimestamp.h"
#include "platform/ProgramFolder.h"
#include "platform/TlsCheck.h"
#include "window/GradientProgressBar.h"
#include "window/MemoText.h"
#include "window/StartupChecks.h"
#include "window/WindowFrontEnd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace window {

namespace {

// How long closing waits for a run that was asked to stop.
constexpr int kExitWaitMs = 10000;
// How often a window destroyed with a run still working looks at the run.
constexpr int kDestructionPollMs = 50;

const QString kKeysFile = u"keys.txt"_s;
const QString kKeys2File = u"keys2.txt"_s;

// Ctrl+A with any other modifiers selects the whole text of the box.
bool selectAllOnCtrlA(QPlainTextEdit& box, const QKeyEvent& event)
{
    // testFlag looks at Ctrl alone, so Ctrl+Shift+A passes too. False tells the event filter that
    // the key is still the box's to handle.
    if (event.key() != Qt::Key_A || !event.modifiers().testFlag(Qt::ControlModifier))
        return false;
    box.selectAll();
    return true;
}

// The same test without a box to act on: at the ShortcutOverride stage the key is only claimed,
// and the selection happens on the KeyPress that follows.
bool isCtrlA(const QKeyEvent& event)
{
    return event.key() == Qt::Key_A && event.modifiers().testFlag(Qt::ControlModifier);
}

}  // namespace

// The settings are moved into m_settings before m_programFolder copies the folder out of them.
// This holds because members are initialized in declaration order, so m_settings must stay
// declared first.
TMainForm::TMainForm(harvest::RunSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_programFolder(m_settings.folder)
{
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Парсер планов-графиков и планов закупок с "_s + m_settings.portalHost());
    buildLayout();

    // Needs buildLayout() to have run, since the controls are null pointers until then. The
    // buttons that act on a working run, Pause and Stop, are not in the list handed over.
    m_frontEnd = std::make_unique<WindowFrontEnd>(
        *this, *LogsMemo, *ProgressBar,
        QList<QWidget*>{KeysMemo, Keys2Memo, StartButton, StructuredCheckBox, NotStructuredCheckBox, FZ44CheckBox,
                        FZ223CheckBox, FZ94CheckBox, YearFromSpinEdit, YearToSpinEdit, FilterKeys2CheckBox,
                        FilterStatusCheckBox});

    for (QPlainTextEdit* memo : {KeysMemo, Keys2Memo, LogsMemo})
        memo->installEventFilter(this);
    Label7->installEventFilter(this);

    connect(StartButton, &QPushButton::clicked, this, &TMainForm::StartButtonClick);
    connect(PauseButton, &QPushButton::clicked, this, &TMainForm::PauseButtonClick);
    connect(StopButton, &QPushButton::clicked, this, &TMainForm::StopButtonClick);
}

// The run was given a reference to *m_frontEnd and is a child of this window. Members are
// destroyed before QWidget deletes its children, so the run has to be over before this body ends,
// or it would work on with its front end gone.
TMainForm::~TMainForm()
{
    endRunOnDestruction();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. With m_shown this makes FormShow run once, so a later show does not reload the
    // files over the operator's edits.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    // Moves the window by the distance between the two centers, which keeps the frame's borders in
    // the count. With the screen's center at (960, 540), the frame's center at (500, 400) and
    // pos() at (50, 100), the new position is (510, 240).
    if (const QScreen* s = screen(); s != nullptr && isWindow())
        move(s->availableGeometry().center() - frameGeometry().center() + pos());
    FormShow();
}

void TMainForm::FormShow()
{
    const startup::Problem problem = startup::check(m_programFolder, platform::tlsLibraryAvailable());
    if (problem != startup::Problem::None) {
        // Set before the alert opens its own event loop, and read by FormClose: the lists have not
        // been loaded at this point, so saving them would put the preset texts over the operator's
        // files.
        m_startupRefused = true;
        showAlert(startup::caption(), startup::message(problem));
        return;
    }

    // The boxes start with a span of three years around the current one: in 2024 they show 2023
    // and 2025.
    const int year = QDate::currentDate().year();
    YearFromSpinEdit->setValue(year - 1);
    YearToSpinEdit->setValue(year + 1);

    addLine(
        u"Добро пожаловать! Парсер планов-графиков и планов закупок готов к работе. Папка для файлов программы: "_s +
        platform::nativeFolder(m_settings.folder));
    addLine(u"Задайте список ключевых фраз (ИНН и т.п.) для поиска на сайте и нажмите кнопку <СТАРТ>."_s);
    // The folder has to exist before anything is saved in it. A failure is only logged, and the
    // window stays usable.
    makeDataFolder();

    loadKeyFile(*KeysMemo, kKeysFile, m_keysEncoding, m_keysReadFailed);
    loadKeyFile(*Keys2Memo, kKeys2File, m_keys2Encoding, m_keys2ReadFailed);
    StartButton->setFocus();
}

void TMainForm::makeDataFolder()
{
    const platform::Outcome<> made = platform::makeFolder(m_settings.folder);
    if (!made)
        addLine(u"Не удалось создать папку %1: %2. Списки и результаты сбора не будут сохранены."_s.arg(
            platform::nativeFolder(m_settings.folder), made.error()));
}

void TMainForm::loadKeyFile(QPlainTextEdit& box, const QString& fileName, keyfile::Encoding& encoding, bool& readFailed)
{
    // The name is appended directly, so settings.folder must already end with a separator. A
    // missing file is no error: the box keeps its preset text and the encoding its default.
    const QString path = m_settings.folder + fileName;
    if (!QFileInfo::exists(path))
        return;
    const platform::Outcome<keyfile::Decoded> read = keyfile::read(path);
    if (!read) {
        // Stays set for the whole session and makes saveKeyFile skip this file, so a list that
        // could not be read is not replaced by what the box happens to show.
        readFailed = true;
        addLine(
            u"Не удалось прочитать файл \"%1\": %2. Список оставлен прежним, а файл не будет перезаписан "
            u"при закрытии программы."_s.arg(fileName, read.error()));
        return;
    }
    box.setPlainText(read.value().text);
    // Remembered so that closing writes the file back in the encoding it was read in.
    encoding = read.value().encoding;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Saving happens on the first pass only. The operator may press close again while the run
    // winds down, and onRunFinished calls close() once more; both find m_closing set and go
    // straight to the run check.
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    if (runIsActive()) {
        // The run reports through this window, so the window stays until the
        // run's end reaches it (onRunFinished closes it again); the run is
        // asked to stop at once, a request in flight cut short.
        m_run->setTerminated();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TMainForm::FormClose()
{
    if (!m_startupRefused) {
        saveKeyFile(*KeysMemo, kKeysFile, m_keysEncoding, m_keysReadFailed);
        saveKeyFile(*Keys2Memo, kKeys2File, m_keys2Encoding, m_keys2ReadFailed);
    }
    // The timer gives the run 10 seconds from the first close. If the run ends sooner,
    // onCloseTimeout finds no active run and does nothing, or the timer dies with the window.
    if (runIsActive())
        QTimer::singleShot(kExitWaitMs, this, &TMainForm::onCloseTimeout);
}

void TMainForm::onCloseTimeout()
{
    if (!runIsActive())
        return;
    std::fputs("plan-harvester: the harvest run did not end in time; ending the program without it\n", stderr);
    // _Exit skips destructors and exit handlers. An ordinary exit could destroy objects that the
    // run's thread is still using.
    std::_Exit(EXIT_FAILURE);
}

void TMainForm::saveKeyFile(const QPlainTextEdit& box, const QString& fileName, keyfile::Encoding encoding,
                            bool readFailed)
{
    const QString text = memo::text(box);
    // A box with nothing left after trimming does not empty the file: the old list stays on disk
    // and is loaded at the next start.
    if (markup::trimControls(text).isEmpty() || readFailed)
        return;
    const platform::Outcome<> written = keyfile::write(m_settings.folder + fileName, memo::withCrLf(text), encoding);
    // A failed write is reported and closing goes on, so trouble with the first list does not keep
    // the second from being written.
    if (!written) {
        showAlert(startup::caption(),
                  u"Не удалось записать список в файл \"%1\":\r\n%2"_s.arg(fileName, written.error()));
    }
}

void TMainForm::endRunOnDestruction()
{
    // Only a window destroyed while its run works gets here (the program ends
    // without closing it): nothing is left to show the run's reports, so they
    // are dropped, the run is cut short, and a report already waiting for this
    // window is released by discarding it.
    if (!runIsActive())
        return;
    // Detaching comes before the stop request, so what the run reports while winding down no
    // longer goes to a window under destruction.
    m_frontEnd->detach();
    m_run->setTerminated();
    QDeadlineTimer deadline(kExitWaitMs);
    // Waits in slices of 50 ms, because the run may be blocked on a call queued to this thread,
    // which is not running its event loop here. Discarding the queued calls between slices lets
    // such a run go on; one long wait could deadlock until the deadline. At 10000 ms in all, that
    // is about 200 rounds.
    while (!m_run->wait(QDeadlineTimer(kDestructionPollMs))) {
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        if (deadline.hasExpired()) {
            std::fputs("plan-harvester: the harvest run did not end in time; ending the program without it\n", stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }
    delete m_run;
    m_run = nullptr;
}

bool TMainForm::runIsActive() const
{
    return m_run != nullptr;
}

void TMainForm::onRunFinished()
{
    // The run has left its body: its cleanup is done and its log saved. Its
    // thread ends right after finished(), so the wait is a formality.
    m_run->wait();
    delete m_run;
    // Cleared before runEnded() is emitted, so a listener already sees runIsActive() as false and
    // may start the next run. The close comes last and now finds no run to wait for.
    m_run = nullptr;
    Q_EMIT runEnded();
    if (m_closing)
        close();
}

// Reads widgets, so it belongs on the window's thread. The run gets these copied values, and edits
// made after Start do not reach it.
harvest::ControlSnapshot TMainForm::takeSnapshot() const
{
    harvest::ControlSnapshot s;
    s.keyLines = memo::lines(memo::text(*KeysMemo));
    s.subjectLines = memo::lines(memo::text(*Keys2Memo));
    s.structured = StructuredCheckBox->isChecked();
    s.notStructured = NotStructuredCheckBox->isChecked();
    s.fz44 = FZ44CheckBox->isChecked();
    s.fz223 = FZ223CheckBox->isChecked();
    s.fz94 = FZ94CheckBox->isChecked();
    s.yearFrom = YearFromSpinEdit->value();
    s.yearTo = YearToSpinEdit->value();
    s.intervalSeconds = IntervalSpinEdit->value();
    s.filterKeys2 = FilterKeys2CheckBox->isChecked();
    return s;
}

// Checks first and creates the run last, so each early return leaves m_run null and Start ready
// for another press.
void TMainForm::StartButtonClick()
{
    // One run at a time: a press before the run has locked the button is refused.
    if (m_closing || runIsActive())
        return;
    LogsMemo->clear();
    if (!m_settings.refusal.isEmpty()) {
        addLine(m_settings.refusal);
        return;
    }
    if (markup::trimControls(memo::text(*KeysMemo)).isEmpty()) {
        addLine(harvest::emptyKeyListMessage());
        return;
    }
    harvest::ControlSnapshot controls = takeSnapshot();
    // An interrupted run of the same key phrases may be continued instead.
    std::optional<harvest::UnfinishedRun> unfinished =
        harvest::unfinishedRunIn(m_settings.folder, controls.keyLines, m_settings.portalBase);
    // Declining drops the stored state, and the run starts afresh with the controls' present
    // values.
    if (unfinished && !askToResume(resumeQuestion(*unfinished)))
        unfinished.reset();
    // A continued run takes all its inputs from the stored state, so filters or years changed in
    // the window since then do not apply. This copy must come before continueFrom, which moves the
    // state away.
    if (unfinished)
        controls = unfinished->state.inputs;
    // A child of the window, released by the window when its end arrives.
    m_run = new harvest::TScraper(controls, m_settings, *m_frontEnd, this);
    // onRunFinished waits for the run and deletes it; a run that freed itself would leave m_run
    // dangling.
    m_run->setFreeOnTerminate(false);
    if (unfinished)
        m_run->continueFrom(std::move(unfinished->state));
    // Every completed harvest is compared with the last harvest of its key list.
    m_run->setTableStep(harvest::lastHarvestStep(controls, m_settings.portalBase));
    // Connected before start(), so even a very short run cannot finish unnoticed. Queued delivery
    // brings the slot to the window's thread; called directly, it would have the run's thread wait
    // for and delete itself.
    connect(m_run, &QThread::finished, this, &TMainForm::onRunFinished, Qt::QueuedConnection);
    m_run->start();
}

void TMainForm::PauseButtonClick()
{
    if (!runIsActive())
        return;
    // One button toggles both ways, going by the run's own state and not by a flag kept here.
    if (m_run->isHeld()) {
        m_run->release();
        addTimestampedLine(u"Отключаем паузу, продолжаем работу"_s);
    } else {
        m_run->hold();
        addTimestampedLine(u"Включаем паузу"_s);
    }
}

void TMainForm::StopButtonClick()
{
    if (!runIsActive())
        return;
    // setTerminated() sets the flag before it releases a held run, so a
    // released run cannot take one more step first.
    m_run->setTerminated();
    // The run stays active until its finished() arrives, so Start is still refused for a while
    // after this.
    addTimestampedLine(u"Останавливаем работу"_s);
    ProgressBar->setPosition(0);
}

bool TMainForm::KeysMemoKeyDown(QKeyEvent* event)
{
    return selectAllOnCtrlA(*KeysMemo, *event);
}

bool TMainForm::Keys2MemoKeyDown(QKeyEvent* event)
{
    return selectAllOnCtrlA(*Keys2Memo, *event);
}

bool TMainForm::LogsMemoKeyDown(QKeyEvent* event)
{
    return selectAllOnCtrlA(*LogsMemo, *event);
}

void TMainForm::Label7Click()
{
    if (OpenDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList files = OpenDialog1->selectedFiles();
    if (!files.isEmpty())
        loadKeysFrom(files.first());
}

void TMainForm::loadKeysFrom(const QString& path)
{
    const platform::Outcome<keyfile::Decoded> read = keyfile::read(path);
    if (!read) {
        addLine(u"Не удалось прочитать файл \"%1\": %2."_s.arg(QFileInfo(path).fileName(), read.error()));
        return;
    }
    KeysMemo->clear();
    KeysMemo->setPlainText(read.value().text);
    // The list now counts as the content of keys.txt and is saved there on closing, in the chosen
    // file's encoding. m_keysReadFailed is left alone: if keys.txt was unreadable at start-up, it
    // is still not overwritten.
    m_keysEncoding = read.value().encoding;
    if (!memo::lines(memo::text(*KeysMemo)).isEmpty())
        StartButton->setFocus();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep Ctrl+A (with any modifiers) for the box, ahead of any shortcut.
        if (isCtrlA(*static_cast<QKeyEvent*>(event)) &&
            (watched == KeysMemo || watched == Keys2Memo || watched == LogsMemo)) {
            // An accepted ShortcutOverride makes Qt deliver the combination as an ordinary
            // KeyPress, which the branch below receives.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == KeysMemo)
            return KeysMemoKeyDown(key);
        if (watched == Keys2Memo)
            return Keys2MemoKeyDown(key);
        if (watched == LogsMemo)
            return LogsMemoKeyDown(key);
    } else if (event->type() == QEvent::MouseButtonRelease && watched == Label7) {
        // QLabel has no clicked signal, so releasing the left button over Label7 serves as the
        // click.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Label7Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::showAlert(const QString& caption, const QString& text)
{
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s);
    QMessageBox box(QMessageBox::Warning, caption, shown, QMessageBox::Ok, this);
    box.exec();
}

QString TMainForm::resumeQuestion(const harvest::UnfinishedRun& run)
{
    // A run can reach its end with some pages not loaded. It is offered as fetching the rest into
    // the same table, while other endings are offered as going on from the stopping point.
    if (run.state.lastEnd == u"completed"_s) {
        return u"В папке программы есть сбор по этому списку ключевых фраз, в котором не всё загрузилось: "
               u"таблица %1, строк позиций в ней: %2.\r\nЗагрузить недостающее в ту же таблицу?\r\n"
               u"«Да» — загрузить недостающее, «Нет» — начать новый сбор."_s.arg(QFileInfo(run.tablePath).fileName())
                   .arg(run.state.linesWritten);
    }
    return u"В папке программы есть незавершённый сбор по этому списку ключевых фраз: таблица %1, "
           u"строк позиций в ней: %2.\r\nПродолжить его с места остановки?\r\n"
           u"«Да» — продолжить прерванный сбор, «Нет» — начать новый."_s.arg(QFileInfo(run.tablePath).fileName())
               .arg(run.state.linesWritten);
}

bool TMainForm::askToResume(const QString& question)
{
    QString shown = question;
    shown.replace(u"\r\n"_s, u"\n"_s);
    QMessageBox box(QMessageBox::Question, startup::caption(), shown, QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(u"Да"_s);
    box.button(QMessageBox::No)->setText(u"Нет"_s);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape or the box's close button counts as "Нет", because Qt takes the only button with the
    // No role as the escape button. Dismissing the question therefore starts a new harvest.
    return box.exec() == QMessageBox::Yes;
}

void TMainForm::addLine(const QString& line)
{
    LogsMemo->appendPlainText(line);
}

void TMainForm::addTimestampedLine(const QString& message)
{
    addLine(platform::logTimestamp() + u": "_s + message);
}

}  // namespace window
