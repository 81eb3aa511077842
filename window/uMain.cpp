#include "window/uMain.h"

#include "harvest/frontend/FrontEndTexts.h"
#include "harvest/record/Continuation.h"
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

// The client area the controls' places are given for.
constexpr int kDesignWidth = 889;
constexpr int kDesignHeight = 488;
// How long closing waits for a run that was asked to stop.
constexpr int kExitWaitMs = 10000;
// How often a window destroyed with a run still working looks at the run.
constexpr int kDestructionPollMs = 50;

const QString kKeysFile = u"keys.txt"_s;
const QString kKeys2File = u"keys2.txt"_s;

QFont formFont(int pixelSize)
{
    // Tahoma where it exists; otherwise a sans-serif of about its width.
    QFont font;
    font.setFamilies(
        {u"Tahoma"_s, u"DejaVu Sans Condensed"_s, u"Liberation Sans Narrow"_s, u"Arial"_s, u"DejaVu Sans"_s});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

QGroupBox* makeGroupBox(QWidget* parent, const QString& name, const QString& title)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

QPlainTextEdit* makeMemo(QWidget* parent, const QString& name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    return memo;
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QString& text, bool checked, QRect place)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    // The places are measured for Tahoma; a wider fallback font must not cut the text.
    place.setWidth(qMax(place.width(), box->sizeHint().width()));
    box->setGeometry(place);
    return box;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QPoint at, QSize size = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    // Labels size themselves to their text; a given size is the least they take.
    label->adjustSize();
    if (size.isValid())
        label->resize(label->size().expandedTo(size));
    return label;
}

QSpinBox* makeSpinBox(QWidget* parent, const QString& name, int maximum, QRect place)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setGeometry(place);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Ctrl+A with any other modifiers selects the whole text of the box.
bool selectAllOnCtrlA(QPlainTextEdit& box, const QKeyEvent& event)
{
    if (event.key() != Qt::Key_A || !event.modifiers().testFlag(Qt::ControlModifier))
        return false;
    box.selectAll();
    return true;
}

bool isCtrlA(const QKeyEvent& event)
{
    return event.key() == Qt::Key_A && event.modifiers().testFlag(Qt::ControlModifier);
}

}  // namespace

TMainForm::TMainForm(harvest::RunSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_programFolder(m_settings.folder)
{
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Парсер планов-графиков и планов закупок с "_s + m_settings.portalHost());
    setFont(formFont(11));
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(560, 320);

    createControls();
    setTabOrder();
    placeControls();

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

TMainForm::~TMainForm()
{
    endRunOnDestruction();
}

void TMainForm::createControls()
{
    Label1 = makeLabel(this, u"Label1"_s, u"Ключи для поиска на сайте"_s, {8, 8}, {141, 13});
    KeysMemo = makeMemo(this, u"KeysMemo"_s);
    KeysMemo->setPlainText(u"7530000048"_s);

    Label2 = makeLabel(this, u"Label2"_s, u"Ключи для поиска в \"Предмет договора\""_s, {187, 8}, {209, 13});
    Keys2Memo = makeMemo(this, u"Keys2Memo"_s);
    Keys2Memo->setPlainText(u"гражданской ответственности\nосвидетельствование"_s);
    FilterKeys2CheckBox =
        makeCheckBox(this, u"FilterKeys2CheckBox"_s, u"Фильтровать \"предмет договора\""_s, false, {187, 282, 197, 17});

    Label3 = makeLabel(this, u"Label3"_s, u"Логи"_s, {416, 8}, {24, 13});
    LogsMemo = makeMemo(this, u"LogsMemo"_s);

    GroupBox1 = makeGroupBox(this, u"GroupBox1"_s, u"Тип записи в реестре"_s);
    StructuredCheckBox =
        makeCheckBox(GroupBox1, u"StructuredCheckBox"_s, u"Структурированный"_s, true, {8, 20, 125, 17});
    NotStructuredCheckBox =
        makeCheckBox(GroupBox1, u"NotStructuredCheckBox"_s, u"Неструктурированный"_s, true, {160, 20, 138, 17});

    GroupBox3 = makeGroupBox(this, u"GroupBox3"_s, u"Финансовый год планирования"_s);
    Label8 = makeLabel(GroupBox3, u"Label8"_s, u"от"_s, {8, 20});
    YearFromSpinEdit = makeSpinBox(GroupBox3, u"YearFromSpinEdit"_s, 9999, {26, 17, 53, 21});
    Label9 = makeLabel(GroupBox3, u"Label9"_s, u"до"_s, {85, 20});
    YearToSpinEdit = makeSpinBox(GroupBox3, u"YearToSpinEdit"_s, 9999, {104, 17, 53, 21});

    GroupBox2 = makeGroupBox(this, u"GroupBox2"_s, u"Законы"_s);
    FZ44CheckBox = makeCheckBox(GroupBox2, u"FZ44CheckBox"_s, u"44-ФЗ"_s, true, {8, 16, 49, 17});
    FZ223CheckBox = makeCheckBox(GroupBox2, u"FZ223CheckBox"_s, u"223-ФЗ"_s, true, {69, 16, 53, 17});
    FZ94CheckBox = makeCheckBox(GroupBox2, u"FZ94CheckBox"_s, u"94-ФЗ"_s, false, {136, 16, 53, 17});
    FZ94CheckBox->hide();

    FilterStatusCheckBox = makeCheckBox(this, u"FilterStatusCheckBox"_s,
                                        u"Выгружать только со статусом \"Размещена\""_s, false, {8, 404, 245, 17});
    FilterStatusCheckBox->hide();

    StartButton = makeButton(this, u"StartButton"_s, u"СТАРТ"_s);
    StartButton->setFont(formFont(19));
    PauseButton = makeButton(this, u"PauseButton"_s, u"пауза"_s);
    StopButton = makeButton(this, u"StopButton"_s, u"стоп"_s);

    Label4 = makeLabel(this, u"Label4"_s, u"Интервал между запросами, с:"_s, {676, 451}, {156, 13});
    Label4->hide();
    IntervalSpinEdit = makeSpinBox(this, u"IntervalSpinEdit"_s, 3600, {838, 448, 43, 21});
    IntervalSpinEdit->setValue(0);
    IntervalSpinEdit->hide();

    Label7 = makeLabel(this, u"Label7"_s, u"Из файла..."_s, {811, 8}, {62, 13});
    QFont bold = Label7->font();
    bold.setBold(true);
    Label7->setFont(bold);
    Label7->setStyleSheet(u"color: #0000ff;"_s);
    Label7->setCursor(Qt::PointingHandCursor);
    Label7->adjustSize();
    Label7->resize(Label7->size().expandedTo({62, 13}));
    Label7->hide();

    // The title sits on the frame's top line, as group boxes are drawn on the
    // desktop. Set once the boxes hold their controls: a box styled before its
    // children exist hands them the application's font instead of the window's.
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3}) {
        box->setStyleSheet(
            u"QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
            u"QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"_s);
    }

    ProgressBar = new GradientProgressBar(this);
    ProgressBar->setObjectName(u"ProgressBar"_s);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(u"OpenDialog1"_s);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);

    m_placements = {
        {Label1, Label1->geometry(), Anchor::TopLeft},
        {KeysMemo, {7, 27, 174, 272}, Anchor::GrowDown},
        {Label2, Label2->geometry(), Anchor::TopLeft},
        {Keys2Memo, {187, 27, 223, 249}, Anchor::GrowDown},
        {FilterKeys2CheckBox, FilterKeys2CheckBox->geometry(), Anchor::BottomLeft},
        {Label3, Label3->geometry(), Anchor::TopLeft},
        {LogsMemo, {416, 27, 465, 442}, Anchor::GrowDownRight},
        {GroupBox1, {8, 305, 402, 45}, Anchor::BottomLeft},
        {GroupBox3, {8, 356, 193, 45}, Anchor::BottomLeft},
        {GroupBox2, {207, 356, 203, 45}, Anchor::BottomLeft},
        {FilterStatusCheckBox, FilterStatusCheckBox->geometry(), Anchor::BottomLeft},
        {StartButton, {8, 427, 318, 42}, Anchor::BottomLeft},
        {PauseButton, {344, 427, 66, 20}, Anchor::BottomLeft},
        {StopButton, {344, 449, 66, 20}, Anchor::BottomLeft},
        {Label4, Label4->geometry(), Anchor::BottomLeft},
        {IntervalSpinEdit, {838, 448, 43, 21}, Anchor::BottomLeft},
        {Label7, Label7->geometry(), Anchor::TopLeft},
        {ProgressBar, {0, 471, 889, 17}, Anchor::Bottom},
    };
}

void TMainForm::setTabOrder()
{
    const QList<QWidget*> order{StartButton,
                                KeysMemo,
                                PauseButton,
                                StopButton,
                                LogsMemo,
                                IntervalSpinEdit,
                                NotStructuredCheckBox,
                                StructuredCheckBox,
                                FZ44CheckBox,
                                FZ223CheckBox,
                                FZ94CheckBox,
                                YearFromSpinEdit,
                                YearToSpinEdit,
                                FilterStatusCheckBox,
                                Keys2Memo,
                                FilterKeys2CheckBox};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void TMainForm::placeControls()
{
    const int dx = width() - kDesignWidth;
    const int dy = height() - kDesignHeight;
    for (const Placement& p : std::as_const(m_placements)) {
        QRect r = p.design;
        switch (p.anchor) {
            case Anchor::TopLeft:
                break;
            case Anchor::BottomLeft:
                r.translate(0, dy);
                break;
            case Anchor::GrowDown:
                r.setHeight(r.height() + dy);
                break;
            case Anchor::GrowDownRight:
                r.setSize({r.width() + dx, r.height() + dy});
                break;
            case Anchor::Bottom:
                r.translate(0, dy);
                r.setWidth(r.width() + dx);
                break;
        }
        p.widget->setGeometry(r);
    }
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    if (const QScreen* s = screen(); s != nullptr && isWindow())
        move(s->availableGeometry().center() - frameGeometry().center() + pos());
    FormShow();
}

void TMainForm::FormShow()
{
    const startup::Problem problem = startup::check(m_programFolder, platform::tlsLibraryAvailable());
    if (problem != startup::Problem::None) {
        m_startupRefused = true;
        showAlert(startup::caption(), startup::message(problem));
        return;
    }

    const int year = QDate::currentDate().year();
    YearFromSpinEdit->setValue(year - 1);
    YearToSpinEdit->setValue(year + 1);

    addLine(
        u"Добро пожаловать! Парсер планов-графиков и планов закупок готов к работе. Папка для файлов программы: "_s +
        platform::nativeFolder(m_settings.folder));
    addLine(u"Задайте список ключевых фраз (ИНН и т.п.) для поиска на сайте и нажмите кнопку <СТАРТ>."_s);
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
    const QString path = m_settings.folder + fileName;
    if (!QFileInfo::exists(path))
        return;
    const platform::Outcome<keyfile::Decoded> read = keyfile::read(path);
    if (!read) {
        readFailed = true;
        addLine(
            u"Не удалось прочитать файл \"%1\": %2. Список оставлен прежним, а файл не будет перезаписан "
            u"при закрытии программы."_s.arg(fileName, read.error()));
        return;
    }
    box.setPlainText(read.value().text);
    encoding = read.value().encoding;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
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
    if (runIsActive())
        QTimer::singleShot(kExitWaitMs, this, &TMainForm::onCloseTimeout);
}

void TMainForm::onCloseTimeout()
{
    if (!runIsActive())
        return;
    std::fputs("plan-harvester: the harvest run did not end in time; ending the program without it\n", stderr);
    std::_Exit(EXIT_FAILURE);
}

void TMainForm::saveKeyFile(const QPlainTextEdit& box, const QString& fileName, keyfile::Encoding encoding,
                            bool readFailed)
{
    const QString text = memo::text(box);
    if (markup::trimControls(text).isEmpty() || readFailed)
        return;
    const platform::Outcome<> written = keyfile::write(m_settings.folder + fileName, memo::withCrLf(text), encoding);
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
    m_frontEnd->detach();
    m_run->setTerminated();
    QDeadlineTimer deadline(kExitWaitMs);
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
    m_run = nullptr;
    Q_EMIT runEnded();
    if (m_closing)
        close();
}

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

void TMainForm::StartButtonClick()
{
    // One run at a time: a press before the run has locked the button is refused.
    if (m_closing || runIsActive())
        return;
    LogsMemo->clear();
    if (markup::trimControls(memo::text(*KeysMemo)).isEmpty()) {
        addLine(harvest::emptyKeyListMessage());
        return;
    }
    harvest::ControlSnapshot controls = takeSnapshot();
    // An interrupted run of the same key phrases may be continued instead.
    std::optional<harvest::UnfinishedRun> unfinished = harvest::unfinishedRunIn(m_settings.folder, controls.keyLines);
    if (unfinished && !askToResume(resumeQuestion(*unfinished)))
        unfinished.reset();
    if (unfinished)
        controls = unfinished->state.inputs;
    // A child of the window, released by the window when its end arrives.
    m_run = new harvest::TScraper(controls, m_settings, *m_frontEnd, this);
    m_run->setFreeOnTerminate(false);
    if (unfinished)
        m_run->continueFrom(std::move(unfinished->state));
    connect(m_run, &QThread::finished, this, &TMainForm::onRunFinished, Qt::QueuedConnection);
    m_run->start();
}

void TMainForm::PauseButtonClick()
{
    if (!runIsActive())
        return;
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
