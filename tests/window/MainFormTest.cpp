// The window without a run: controls, start-up, key files, the empty-list
// Start, Pause and Stop without a run, Ctrl+A.
#include "TestForm.h"

#include "harvest/seam/ControlSnapshot.h"
#include "platform/SystemCodePage.h"
#include "tests/support/Files.h"
#include "tests/support/LogLines.h"
#include "window/GradientProgressBar.h"
#include "window/MemoText.h"
#include "window/WindowFrontEnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Only the fixed front part of the first log line: it ends in a space, and the tests append the
// folder and a closing "/" before they compare.
const QString kGreeting =
    u"Добро пожаловать! Парсер планов-графиков и планов закупок готов к работе. Папка для файлов программы: "_s;
const QString kInstruction =
    u"Задайте список ключевых фраз (ИНН и т.п.) для поиска на сайте и нажмите кнопку <СТАРТ>."_s;

// Builds file contents from raw bytes. The parameter is unsigned char so that values above 0x7F
// fit in the braces without narrowing, and appending one at a time keeps 0x00 bytes, at which a
// QByteArray made from a plain C string would end.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray out;
    for (unsigned char v : values)
        out.append(static_cast<char>(v));
    return out;
}

}  // namespace

// Drives a real form through its life: construction, show(), user actions and close(). Showing is
// what runs start-up (years, greeting, reading keys.txt and keys2.txt), and closing is what writes
// the two lists back, so a test prepares files before showing and checks them after closing. QTest
// calls init() and cleanup() around each test function, and around each row where a _data function
// supplies rows, so no form or folder is shared between cases.
class MainFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void placesAtDesignSize();
    void nothingCutOffOrOverlapping();
    void anchorsFollowResize();
    void tabOrder();
    void captionNamesPortalHost();

    void startupGreetsAndSetsYears();
    void startupRefusedInArchiveFolder_data();
    void startupRefusedInArchiveFolder();
    void userFolderIsMadeAndHoldsTheKeyLists();
    void startupChecksLookAtTheProgramFolder();
    void folderThatCannotBeMadeIsReported();

    void keyFilesRoundTrip_data();
    void keyFilesRoundTrip();
    void editedListKeepsLoadedEncoding();
    void windows1251SubjectsAreTheirUtf8Twin();
    void editedWindows1251ListStaysInItsCodePage();
    void listNeverLoadedIsWrittenWithoutMark();
    void blankListIsNotWritten();
    void unreadableKeyFileIsReportedAndKept();
    void unwritableKeyFileIsReported();
    void loadKeysFromPickedFile();

    void emptyListStartLogsOnlyTheMessage();
    void blankPortalSettingStartLogsTheRefusal();
    void pauseAndStopWithoutRunDoNothing();
    void snapshotReadsTheControls();

    void selectAll_data();
    void selectAll();

    void progressAndHint();
    void frontEndRunsReportsOnWindowThread();

private:
    // Declared before m_form, so that even without cleanup() the form would be destroyed first and
    // the folder last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestForm> m_form;

    // Only joins the name to the temporary folder; nothing is created on disk, so a test that
    // needs the file or folder must make it.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    TestForm& showForm();
};

// Builds the form but does not show it, which leaves a test time to place key files or change
// controls before start-up runs. If the folder is not valid, QVERIFY returns from here and QTest
// does not run the test function.
void MainFormTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TestForm>(FormSettings(m_dir->path()));
}

void MainFormTest::cleanup()
{
    // The form goes before the folder, so the directory it was given still exists while it is
    // being destroyed.
    m_form.reset();
    m_dir.reset();
}

// Showing triggers start-up, so whatever the form should find in its folder has to be written
// before this call. The reference is to m_form and ends with cleanup() or when a test replaces
// m_form.
TestForm& MainFormTest::showForm()
{
    m_form->show();
    return *m_form;
}

// One row per control. "shown" false marks a control that exists but stays hidden when the window
// opens, such as IntervalSpinEdit; "checked" is 0 or 1 for check boxes. The year boxes have no
// row: startupGreetsAndSetsYears checks their values.
void MainFormTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("checked");  // -1: not a check box

    QTest::newRow("Label1") << u"Label1"_s << u"QLabel"_s << u"Ключи для поиска на сайте"_s << true << -1;
    QTest::newRow("KeysMemo") << u"KeysMemo"_s << u"QPlainTextEdit"_s << u"7530000048"_s << true << -1;
    QTest::newRow("Label2") << u"Label2"_s << u"QLabel"_s << u"Ключи для поиска в \"Предмет договора\""_s << true << -1;
    QTest::newRow("Keys2Memo") << u"Keys2Memo"_s << u"QPlainTextEdit"_s
                               << u"гражданской ответственности\nосвидетельствование"_s << true << -1;
    QTest::newRow("FilterKeys2CheckBox") << u"FilterKeys2CheckBox"_s << u"QCheckBox"_s
                                         << u"Фильтровать \"предмет договора\""_s << true << 0;
    QTest::newRow("Label3") << u"Label3"_s << u"QLabel"_s << u"Логи"_s << true << -1;
    QTest::newRow("GroupBox1") << u"GroupBox1"_s << u"QGroupBox"_s << u"Тип записи в реестре"_s << true << -1;
    QTest::newRow("StructuredCheckBox") << u"StructuredCheckBox"_s << u"QCheckBox"_s << u"Структурированный"_s << true
                                        << 1;
    QTest::newRow("NotStructuredCheckBox")
        << u"NotStructuredCheckBox"_s << u"QCheckBox"_s << u"Неструктурированный"_s << true << 1;
    QTest::newRow("GroupBox3") << u"GroupBox3"_s << u"QGroupBox"_s << u"Финансовый год планирования"_s << true << -1;
    QTest::newRow("Label8") << u"Label8"_s << u"QLabel"_s << u"от"_s << true << -1;
    QTest::newRow("Label9") << u"Label9"_s << u"QLabel"_s << u"до"_s << true << -1;
    QTest::newRow("GroupBox2") << u"GroupBox2"_s << u"QGroupBox"_s << u"Законы"_s << true << -1;
    QTest::newRow("FZ44CheckBox") << u"FZ44CheckBox"_s << u"QCheckBox"_s << u"44-ФЗ"_s << true << 1;
    QTest::newRow("FZ223CheckBox") << u"FZ223CheckBox"_s << u"QCheckBox"_s << u"223-ФЗ"_s << true << 1;
    QTest::newRow("FZ94CheckBox") << u"FZ94CheckBox"_s << u"QCheckBox"_s << u"94-ФЗ"_s << false << 0;
    QTest::newRow("FilterStatusCheckBox")
        << u"FilterStatusCheckBox"_s << u"QCheckBox"_s << u"Выгружать только со статусом \"Размещена\""_s << false << 0;
    QTest::newRow("StartButton") << u"StartButton"_s << u"QPushButton"_s << u"СТАРТ"_s << true << -1;
    QTest::newRow("PauseButton") << u"PauseButton"_s << u"QPushButton"_s << u"пауза"_s << true << -1;
    QTest::newRow("StopButton") << u"StopButton"_s << u"QPushButton"_s << u"стоп"_s << true << -1;
    QTest::newRow("Label4") << u"Label4"_s << u"QLabel"_s << u"Интервал между запросами, с:"_s << false << -1;
    QTest::newRow("IntervalSpinEdit") << u"IntervalSpinEdit"_s << u"QSpinBox"_s << u"0"_s << false << -1;
    QTest::newRow("Label7") << u"Label7"_s << u"QLabel"_s << u"Из файла..."_s << false << -1;
    QTest::newRow("LogsMemo") << u"LogsMemo"_s << u"QPlainTextEdit"_s << QString() << true << -1;
}

void MainFormTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(int, checked);

    // Before the window is shown (the log is empty then, the years unset).
    QWidget* w = m_form->findChild<QWidget*>(name);
    QVERIFY2(w != nullptr, qPrintable(name));
    // inherits() also accepts a class derived from the named one, so a control may be subclassed
    // without changing its row.
    QVERIFY(w->inherits(kind.toLatin1().constData()));
    QString actual;
    // Each kind of control keeps its text elsewhere, hence the chain of casts. QAbstractButton
    // covers both push buttons and check boxes; a spin box is compared by its value as decimal
    // text, so 0 becomes "0".
    if (auto* label = qobject_cast<QLabel*>(w))
        actual = label->text();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        actual = window::memo::text(*memo);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        actual = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        actual = group->title();
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        actual = QString::number(spin->value());
    QCOMPARE(actual, text);
    // The cast cannot give null here: each row with "checked" at 0 or more names QCheckBox as its
    // kind, and the inherits() check above has already passed.
    if (checked >= 0)
        QCOMPARE(qobject_cast<QCheckBox*>(w)->isChecked(), checked == 1);

    // isVisible() is true only once the window itself is shown, so visibility can be compared only
    // after this call.
    m_form->show();
    QCOMPARE(w->isVisible(), shown);
}

// Pins the layout at the design size of 889 x 488. geometry() and pos() count from the parent
// widget, which is why small coordinates of controls inside group boxes stand beside window
// coordinates. The numbers hang together: the bar's 471 + 17 reaches the bottom edge at 488, and
// LogsMemo (27 + 442), StartButton (427 + 42) and StopButton (449 + 20) all end at 469.
void MainFormTest::placesAtDesignSize()
{
    TestForm& form = showForm();
    QCOMPARE(form.size(), QSize(889, 488));
    QCOMPARE(form.KeysMemo->geometry(), QRect(7, 27, 174, 272));
    QCOMPARE(form.Keys2Memo->geometry(), QRect(187, 27, 223, 249));
    QCOMPARE(form.LogsMemo->geometry(), QRect(416, 27, 465, 442));
    QCOMPARE(form.GroupBox1->geometry(), QRect(8, 305, 402, 45));
    QCOMPARE(form.GroupBox3->geometry(), QRect(8, 356, 193, 45));
    QCOMPARE(form.YearFromSpinEdit->geometry(), QRect(26, 17, 53, 21));
    QCOMPARE(form.YearToSpinEdit->geometry(), QRect(104, 17, 53, 21));
    QCOMPARE(form.Label8->pos(), QPoint(8, 20));
    QCOMPARE(form.Label9->pos(), QPoint(85, 20));
    QCOMPARE(form.GroupBox2->geometry(), QRect(207, 356, 203, 45));
    QCOMPARE(form.StartButton->geometry(), QRect(8, 427, 318, 42));
    QCOMPARE(form.PauseButton->geometry(), QRect(344, 427, 66, 20));
    QCOMPARE(form.StopButton->geometry(), QRect(344, 449, 66, 20));
    QCOMPARE(form.IntervalSpinEdit->geometry(), QRect(838, 448, 43, 21));
    QCOMPARE(form.ProgressBar->geometry(), QRect(0, 471, 889, 17));
    QCOMPARE(form.Label1->pos(), QPoint(8, 8));
    QCOMPARE(form.Label3->pos(), QPoint(416, 8));
    // Check boxes take their place and height; their width is at least the
    // designed one and grows only when a wider font would cut their text.
    const QList<QPair<QCheckBox*, QRect>> boxes{
        {form.FilterKeys2CheckBox, {187, 282, 197, 17}},  {form.StructuredCheckBox, {8, 20, 125, 17}},
        {form.NotStructuredCheckBox, {160, 20, 138, 17}}, {form.FZ44CheckBox, {8, 16, 49, 17}},
        {form.FZ223CheckBox, {69, 16, 53, 17}},           {form.FZ94CheckBox, {136, 16, 53, 17}},
        {form.FilterStatusCheckBox, {8, 404, 245, 17}}};
    // For FZ44CheckBox the designed width is 49: a size hint of 60 makes 60 the expected width,
    // while a hint of 40 leaves it at 49.
    for (const auto& [box, design] : boxes) {
        QCOMPARE(box->pos(), design.topLeft());
        QCOMPARE(box->height(), design.height());
        QCOMPARE(box->width(), qMax(design.width(), box->sizeHint().width()));
    }

    // pixelSize() returns -1 for a font set in points, so these checks also require fonts sized in
    // pixels, which fit fixed pixel coordinates whatever the screen's resolution.
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(form.StartButton->font().pixelSize(), 19);
    QVERIFY(form.Label7->font().bold());
    QCOMPARE(form.Label7->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form.YearFromSpinEdit->minimum(), 0);
    QCOMPARE(form.YearToSpinEdit->minimum(), 0);
    QCOMPARE(form.IntervalSpinEdit->minimum(), 0);
    // All three text boxes, the log included, must stay editable and show both scroll bars even
    // when their text fits.
    for (QPlainTextEdit* memo : {form.KeysMemo, form.Keys2Memo, form.LogsMemo}) {
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!memo->isReadOnly());
    }
}

// Checks the layout by rule instead of by fixed numbers, so it also catches a font whose text no
// longer fits the designed places.
void MainFormTest::nothingCutOffOrOverlapping()
{
    TestForm& form = showForm();
    // The search is recursive and leaves out the form itself, so each widget found has a parent to
    // be measured against.
    const QList<QWidget*> all = form.findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Hidden controls must be skipped: IntervalSpinEdit at (838, 448), 43 x 21, lies inside
        // the area of LogsMemo and would count as an overlap. Names starting with "qt_" belong to
        // Qt's own inner parts of compound widgets.
        if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith(u"qt_"_s))
            continue;
        const QWidget* parent = w->parentWidget();
        // Inside its parent, and wide enough for its text.
        QVERIFY2(parent->rect().contains(w->geometry()), qPrintable(w->objectName()));
        if (qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr)
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        // Buttons are measured from the font instead of the size hint: the text needs 8 pixels to
        // spare in width and 4 in height.
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(button->width() >= textWidth + 8, qPrintable(w->objectName()));
            QVERIFY2(button->height() >= button->fontMetrics().height() + 4, qPrintable(w->objectName()));
        }
        // Clear of every visible named sibling.
        for (QWidget* other : all) {
            // Only siblings are compared, because their geometries share one coordinate system; a
            // check box and the group box around it overlap by design.
            if (other == w || other->parentWidget() != parent || !other->isVisible() || other->objectName().isEmpty() ||
                other->objectName().startsWith(u"qt_"_s))
                continue;
            QVERIFY2(!w->geometry().intersects(other->geometry()),
                     qPrintable(w->objectName() + u" overlaps "_s + other->objectName()));
        }
    }
}

// Enlarges the window, checks each anchoring rule, then shrinks it back. In the expected values
// the design number and the growth are kept apart, as in 272 + 112, so the part that comes from
// the resize stays visible.
void MainFormTest::anchorsFollowResize()
{
    TestForm& form = showForm();
    form.resize(1000, 600);  // 111 wider, 112 higher
    // The window system may apply a resize later, so the size is polled with events running before
    // any control is measured.
    QTRY_COMPARE(form.size(), QSize(1000, 600));
    // Labels stay put; text boxes grow down (LogsMemo also right); the rest keeps
    // its distance to the left and bottom edges; the bar spans the bottom edge.
    QCOMPARE(form.Label1->pos(), QPoint(8, 8));
    QCOMPARE(form.KeysMemo->geometry(), QRect(7, 27, 174, 272 + 112));
    QCOMPARE(form.Keys2Memo->geometry(), QRect(187, 27, 223, 249 + 112));
    QCOMPARE(form.LogsMemo->geometry(), QRect(416, 27, 465 + 111, 442 + 112));
    QCOMPARE(form.FilterKeys2CheckBox->pos(), QPoint(187, 282 + 112));
    QCOMPARE(form.GroupBox1->geometry(), QRect(8, 305 + 112, 402, 45));
    QCOMPARE(form.GroupBox3->geometry(), QRect(8, 356 + 112, 193, 45));
    QCOMPARE(form.GroupBox2->geometry(), QRect(207, 356 + 112, 203, 45));
    QCOMPARE(form.StartButton->geometry(), QRect(8, 427 + 112, 318, 42));
    QCOMPARE(form.PauseButton->geometry(), QRect(344, 427 + 112, 66, 20));
    QCOMPARE(form.StopButton->geometry(), QRect(344, 449 + 112, 66, 20));
    // Although it sits near the right edge, this box keeps its x of 838 and moves only down; only
    // LogsMemo and the progress bar take up the extra width.
    QCOMPARE(form.IntervalSpinEdit->geometry(), QRect(838, 448 + 112, 43, 21));
    QCOMPARE(form.ProgressBar->geometry(), QRect(0, 471 + 112, 1000, 17));

    // Going back must give exactly the designed places again, which fails if offsets add up from
    // one resize to the next.
    form.resize(889, 488);
    QTRY_COMPARE(form.size(), QSize(889, 488));
    QCOMPARE(form.LogsMemo->geometry(), QRect(416, 27, 465, 442));
    QCOMPARE(form.StartButton->geometry(), QRect(8, 427, 318, 42));
}

void MainFormTest::tabOrder()
{
    TestForm& form = showForm();
    // The order differs from the visual one, and it includes controls that are hidden, such as
    // IntervalSpinEdit and FZ94CheckBox, because nextInFocusChain() does not skip hidden widgets.
    const QList<QWidget*> expected{form.StartButton,
                                   form.KeysMemo,
                                   form.PauseButton,
                                   form.StopButton,
                                   form.LogsMemo,
                                   form.IntervalSpinEdit,
                                   form.NotStructuredCheckBox,
                                   form.StructuredCheckBox,
                                   form.FZ44CheckBox,
                                   form.FZ223CheckBox,
                                   form.FZ94CheckBox,
                                   form.YearFromSpinEdit,
                                   form.YearToSpinEdit,
                                   form.FilterStatusCheckBox,
                                   form.Keys2Memo,
                                   form.FilterKeys2CheckBox};
    // Walk the focus chain once round, over the widgets that Tab can reach; a spin
    // box's inner editor counts as the box.
    QList<QWidget*> seen;
    QWidget* w = form.StartButton;
    // The focus chain is a ring, so the walk ends on coming back to StartButton. The size test is
    // a second stop: after 17 entries against the 16 expected the result is already wrong, and the
    // comparison below reports it.
    do {
        QWidget* control = nullptr;
        for (QWidget* c : expected) {
            if (w == c || c->isAncestorOf(w))
                control = c;
        }
        // Containers and labels in the chain that do not take Tab are passed over. A spin box and
        // its editor, met one after the other, give a single entry because the last one is not
        // appended again. A tab stop outside the expected list is ignored, so a new control is
        // checked only once it is added there.
        const bool tabStop = (w->focusPolicy() & Qt::TabFocus) != 0;
        if (control != nullptr && tabStop && (seen.isEmpty() || seen.last() != control))
            seen.append(control);
        w = w->nextInFocusChain();
    } while (w != form.StartButton && seen.size() <= expected.size());
    QCOMPARE(seen, expected);
}

void MainFormTest::captionNamesPortalHost()
{
    // The title takes only the host from the address: the scheme and the port 8443 are left out.
    // It is set at construction, as this form is never shown.
    TestForm form(FormSettings(m_dir->path(), u"https://demo-portal.local:8443"_s));
    QCOMPARE(form.windowTitle(), u"Парсер планов-графиков и планов закупок с demo-portal.local"_s);
}

void MainFormTest::startupGreetsAndSetsYears()
{
    // Whatever the boxes held before, start-up sets them around the current year.
    m_form->YearFromSpinEdit->setValue(1999);
    // 1999 and 2001 are set before showing, so the comparison below proves that start-up
    // overwrites the values and does not merely fill in empty ones.
    m_form->YearToSpinEdit->setValue(2001);
    TestForm& form = showForm();
    const int year = QDate::currentDate().year();
    QCOMPARE(form.YearFromSpinEdit->value(), year - 1);
    QCOMPARE(form.YearToSpinEdit->value(), year + 1);

    const QStringList lines = logLines(form);
    QCOMPARE(lines.size(), 2);
    // The greeting names the folder the program keeps its files in; no timestamp.
    QCOMPARE(lines.at(0), kGreeting + m_dir->path() + u"/"_s);
    QCOMPARE(lines.at(1), kInstruction);
    QVERIFY(form.alerts.isEmpty());
    QVERIFY(!form.startupRefused());
    QCOMPARE(window::memo::text(*form.KeysMemo), u"7530000048"_s);  // no keys.txt: the default stays
}

// Only the start of each message is given, as the text goes on after the line break. The second
// row has both signs in its path and expects the archive message, so that check takes precedence
// over the one for a temporary folder.
void MainFormTest::startupRefusedInArchiveFolder_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("messageStart");

    QTest::newRow("Rar$") << u"Rar$EXa12.345"_s << u"Вы запустили программу изнутри архива!\r\n"_s;
    QTest::newRow("Rar$ inside Temp") << u"Temp/Rar$EXa12.345"_s << u"Вы запустили программу изнутри архива!\r\n"_s;
    QTest::newRow("TEMP") << u"TEMP/harvester"_s << u"Программа запущена из временной папки!\r\n"_s;
}

void MainFormTest::startupRefusedInArchiveFolder()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, messageStart);

    const QString folder = path(subfolder);
    QVERIFY(QDir().mkpath(folder));
    // A key file is laid down so that reading it would show in KeysMemo, and writing it would
    // change its bytes.
    QVERIFY(testsupport::writeFile(folder + u"/keys.txt"_s, "111\r\n"));
    {
        // The inner block ends the form's life before the files are checked, so a write on closing
        // or on destruction would be noticed.
        TestForm form(FormSettings(folder));
        form.show();
        QVERIFY(form.startupRefused());
        QCOMPARE(form.alerts.size(), 1);
        QCOMPARE(form.alerts.at(0).first, u"Внимание!"_s);
        QVERIFY(form.alerts.at(0).second.startsWith(messageStart));
        // Nothing else is done: no greeting, no key file read.
        QVERIFY(logLines(form).isEmpty());
        QCOMPARE(window::memo::text(*form.KeysMemo), u"7530000048"_s);
        // A changed, non-blank list is what closing would normally save; with "222" in the box an
        // unwanted write could not pass for the old contents "111".
        form.KeysMemo->setPlainText(u"222"_s);
        form.close();
    }
    // Nor written back.
    QCOMPARE(testsupport::readFile(folder + u"/keys.txt"_s), QByteArray("111\r\n"));
    // Keys2Memo still holds its default words, which an ordinary start would have saved on
    // closing, so the missing file shows that the refusal covers both lists.
    QVERIFY(!QFile::exists(folder + u"/keys2.txt"_s));
}

void MainFormTest::userFolderIsMadeAndHoldsTheKeyLists()
{
    // An installed program: its own folder is apart, the user's does not exist yet.
    const QString program = path(u"usr/bin"_s);
    QVERIFY(QDir().mkpath(program));
    const QString user = path(u"home/.local/share/plan-harvester"_s);
    {
        TestForm form(FormSettings(user));
        // Must come before show(), as start-up judges this folder. Where it is not called, as in
        // startupRefusedInArchiveFolder, the folder from the settings is the one judged.
        form.setProgramFolder(program);
        form.show();
        QVERIFY(!form.startupRefused());
        QVERIFY(QFileInfo(user).isDir());
        const QStringList lines = logLines(form);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), kGreeting + user + u"/"_s);
        form.KeysMemo->setPlainText(u"7707083893"_s);
        form.close();
    }
    QCOMPARE(testsupport::readFile(user + u"/keys.txt"_s), QByteArray("7707083893"));
    QVERIFY(QFile::exists(user + u"/keys2.txt"_s));
    // Nothing may be written beside the program, where an ordinary user often has no write
    // permission; both lists belong in the user's folder.
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});

    // At the next start the list comes back from there.
    TestForm again(FormSettings(user));
    again.setProgramFolder(program);
    again.show();
    QCOMPARE(window::memo::text(*again.KeysMemo), u"7707083893"_s);
}

void MainFormTest::startupChecksLookAtTheProgramFolder()
{
    // The program inside an archive refuses to start, whatever the user's folder.
    const QString user = path(u"home/.local/share/plan-harvester"_s);
    {
        TestForm form(FormSettings(user));
        // This folder is never created, so the check works on the text of the path and does not
        // look at the disk.
        form.setProgramFolder(path(u"Rar$EXa1.2/"_s));
        form.show();
        QVERIFY(form.startupRefused());
        QVERIFY(logLines(form).isEmpty());
        form.close();
    }
    // The refusal comes before the user's folder is made; a refused start leaves no trace on disk.
    QVERIFY(!QFileInfo::exists(user));

    // A user's folder whose path holds "Temp" is no reason to refuse.
    TestForm form(FormSettings(path(u"Temp/plan-harvester"_s)));
    form.setProgramFolder(path(u"usr/bin/"_s));
    form.show();
    QVERIFY(!form.startupRefused());
    QVERIFY(form.alerts.isEmpty());
}

void MainFormTest::folderThatCannotBeMadeIsReported()
{
    // A plain file takes the name of the parent folder, so creating "share/plan-harvester" has to
    // fail whatever rights the user has.
    QVERIFY(testsupport::writeFile(path(u"share"_s), "a file, not a folder"));
    const QString user = path(u"share/plan-harvester"_s);
    TestForm form(FormSettings(user));
    form.setProgramFolder(path(u"usr/bin/"_s));
    form.show();
    const QStringList lines = logLines(form);
    // Greeting, instruction, then the failure: a folder that cannot be made is told in the log and
    // does not stop start-up.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), kGreeting + user + u"/"_s);
    QVERIFY2(lines.at(2).startsWith(u"Не удалось создать папку "_s + user + u"/: "_s), qPrintable(lines.at(2)));
    // The window still works; the lists cannot be written on closing, and that is said.
    form.close();
    // Each list is tried on its own, keys.txt first, so the failure of one does not hide the
    // other. Both defaults are non-blank, which is why both writes are attempted.
    QCOMPARE(form.alerts.size(), 2);
    QVERIFY(form.alerts.at(0).second.startsWith(u"Не удалось записать список в файл \"keys.txt\":"_s));
    QVERIFY(form.alerts.at(1).second.startsWith(u"Не удалось записать список в файл \"keys2.txt\":"_s));
}

// "file" is what lies on disk and "shown" is what the box must hold: the mark is dropped and each
// CR LF becomes a single "\n". Some rows end in a line break and some do not, as both endings must
// survive the trip.
void MainFormTest::keyFilesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");

    // "ИНН\r\n77\r\n": И U+0418, Н U+041D.
    QTest::newRow("UTF-8 with mark") << bytes({0xEF, 0xBB, 0xBF, 0xD0, 0x98, 0xD0, 0x9D, 0xD0, 0x9D, 0x0D, 0x0A, 0x37,
                                               0x37, 0x0D, 0x0A})
                                     << u"ИНН\n77\n"_s;
    // Little-endian puts the low byte first, so U+0418 is stored as 0x18 0x04; the next row holds
    // the same text with each pair swapped. Without the mark the two could not be told apart
    // reliably.
    QTest::newRow("UTF-16 LE with mark") << bytes({0xFF, 0xFE, 0x18, 0x04, 0x1D, 0x04, 0x1D, 0x04, 0x0D, 0x00, 0x0A,
                                                   0x00, 0x37, 0x00, 0x37, 0x00})
                                         << u"ИНН\n77"_s;
    QTest::newRow("UTF-16 BE with mark") << bytes({0xFE, 0xFF, 0x04, 0x18, 0x04, 0x1D, 0x04, 0x1D, 0x00, 0x0D, 0x00,
                                                   0x0A, 0x00, 0x37, 0x00, 0x37})
                                         << u"ИНН\n77"_s;
    // The spaces around the second key must stay, so neither loading nor saving may trim lines.
    QTest::newRow("8-bit without mark") << QByteArray("7707083893\r\n 5260000000 \r\n")
                                        << u"7707083893\n 5260000000 \n"_s;
    // Qt's toPlainText() turns U+00A0 into an ordinary space, and saving through it would change
    // the file. The row holds only if both directions keep the character, which is also why the
    // tests read boxes with window::memo::text.
    QTest::newRow("no-break space kept") << bytes({0xEF, 0xBB, 0xBF, 0x31, 0xC2, 0xA0, 0x32}) << u"1\u00A02"_s;
    // И 0xC8, Н 0xCD: not valid UTF-8, so Windows-1251 on every system.
    QTest::newRow("Windows-1251 without mark")
        << bytes({0xC8, 0xCD, 0xCD, 0x0D, 0x0A, 0x37, 0x37, 0x0D, 0x0A}) << u"ИНН\n77\n"_s;
}

// Loads the same bytes into both lists and closes without an edit. The files must come back byte
// for byte, so the form has to remember the encoding and mark it found for as long as it is open.
void MainFormTest::keyFilesRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);

    QVERIFY(testsupport::writeFile(path(u"keys.txt"_s), file));
    QVERIFY(testsupport::writeFile(path(u"keys2.txt"_s), file));
    TestForm& form = showForm();
    QCOMPARE(window::memo::text(*form.KeysMemo), shown);
    QCOMPARE(window::memo::text(*form.Keys2Memo), shown);
    // A message about a failed read quotes the file name, so a log without "keys" means that both
    // files were read.
    QVERIFY(!logLines(form).join(u'\n').contains(u"keys"_s));

    form.close();
    QVERIFY(form.alerts.isEmpty());
    QCOMPARE(testsupport::readFile(path(u"keys.txt"_s)), file);
    QCOMPARE(testsupport::readFile(path(u"keys2.txt"_s)), file);
}

// The new text must go out with the mark and byte order of the loaded file. Typing "Н", a line
// break and "2" gives FE FF, then 04 1D, 00 0D, 00 0A and 00 32: the box's single "\n" becomes CR
// LF, two bytes for each character.
void MainFormTest::editedListKeepsLoadedEncoding()
{
    QVERIFY(testsupport::writeFile(path(u"keys.txt"_s), bytes({0xFE, 0xFF, 0x00, 0x31})));
    TestForm& form = showForm();
    QCOMPARE(window::memo::text(*form.KeysMemo), u"1"_s);
    form.KeysMemo->setPlainText(u"Н\n2"_s);
    form.close();
    QCOMPARE(testsupport::readFile(path(u"keys.txt"_s)),
             bytes({0xFE, 0xFF, 0x04, 0x1D, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x32}));
}

void MainFormTest::windows1251SubjectsAreTheirUtf8Twin()
{
    // "бумаги\r\nкотельной № 2\r\n" as a Windows desktop writes it (б 0xE1,
    // у 0xF3, м 0xEC, а 0xE0, г 0xE3, и 0xE8; к 0xEA, о 0xEE, т 0xF2, е 0xE5,
    // л 0xEB, ь 0xFC, н 0xED, й 0xE9; № 0xB9), and its UTF-8 twin.
    const QByteArray windows = bytes({0xE1, 0xF3, 0xEC, 0xE0, 0xE3, 0xE8, 0x0D, 0x0A, 0xEA, 0xEE, 0xF2, 0xE5,
                                      0xEB, 0xFC, 0xED, 0xEE, 0xE9, 0x20, 0xB9, 0x20, 0x32, 0x0D, 0x0A});
    const QByteArray utf8 = u"бумаги\r\nкотельной № 2\r\n"_s.toUtf8();
    // Both forms look for the name keys2.txt, so the second encoding needs a folder of its own.
    QTemporaryDir twinDir;
    QVERIFY(twinDir.isValid());
    QVERIFY(testsupport::writeFile(path(u"keys2.txt"_s), windows));
    QVERIFY(testsupport::writeFile(twinDir.filePath(u"keys2.txt"_s), utf8));

    TestForm& form = showForm();
    TestForm twin(FormSettings(twinDir.path()));
    twin.show();
    form.FilterKeys2CheckBox->setChecked(true);
    twin.FilterKeys2CheckBox->setChecked(true);
    // The file ends in CR LF, yet two lines are expected and not three: the last line break does
    // not start an empty line.
    QCOMPARE(form.takeSnapshot().subjectLines, (QStringList{u"бумаги"_s, u"котельной № 2"_s}));
    QCOMPARE(form.takeSnapshot().subjectLines, twin.takeSnapshot().subjectLines);

    // Closing writes each list back byte for byte as it was read.
    form.close();
    twin.close();
    QCOMPARE(testsupport::readFile(path(u"keys2.txt"_s)), windows);
    QCOMPARE(testsupport::readFile(twinDir.filePath(u"keys2.txt"_s)), utf8);
}

// A list read from the code page is saved in it even when a new character does not fit. The
// encoding of the file wins over the character, which is replaced, and no switch to UTF-8 takes
// place.
void MainFormTest::editedWindows1251ListStaysInItsCodePage()
{
    QVERIFY(testsupport::writeFile(path(u"keys.txt"_s), bytes({0xC8, 0xCD, 0xCD})));  // "ИНН"
    TestForm& form = showForm();
    QCOMPARE(window::memo::text(*form.KeysMemo), u"ИНН"_s);
    // Ё is 0xA8 in the code page; 日 has no byte there and becomes '?'.
    form.KeysMemo->setPlainText(u"Ё\n日"_s);
    form.close();
    QCOMPARE(testsupport::readFile(path(u"keys.txt"_s)), bytes({0xA8, 0x0D, 0x0A, 0x3F}));
}

void MainFormTest::listNeverLoadedIsWrittenWithoutMark()
{
    TestForm& form = showForm();
    form.KeysMemo->setPlainText(u"111\n222"_s);
    form.close();
    QCOMPARE(testsupport::readFile(path(u"keys.txt"_s)), QByteArray("111\r\n222"));
    // The default subject words, in the 8-bit code page, without a mark.
    const QByteArray keys2 = testsupport::readFile(path(u"keys2.txt"_s));
    QVERIFY(!keys2.startsWith("\xEF\xBB\xBF"));
    // The expected bytes are computed and not written out, since the 8-bit code page belongs to
    // the system the test runs on.
    QCOMPARE(keys2, platform::toSystemCodePage(u"гражданской ответственности\r\nосвидетельствование"_s));
}

// A list of only spaces, tabs and line breaks counts as blank, as does an empty box. Saving is
// then skipped: an existing file keeps its contents, a missing one is not created, and no alert is
// raised.
void MainFormTest::blankListIsNotWritten()
{
    QVERIFY(testsupport::writeFile(path(u"keys.txt"_s), "old list\r\n"));
    {
        TestForm& form = showForm();
        form.KeysMemo->setPlainText(u" \n\t\n  "_s);
        form.Keys2Memo->clear();
        form.close();
        QVERIFY(form.alerts.isEmpty());
    }
    QCOMPARE(testsupport::readFile(path(u"keys.txt"_s)), QByteArray("old list\r\n"));
    QVERIFY(!QFile::exists(path(u"keys2.txt"_s)));

    // At the next start the old list comes back.
    TestForm again(FormSettings(m_dir->path()));
    again.show();
    QCOMPARE(window::memo::text(*again.KeysMemo), u"old list\n"_s);
}

void MainFormTest::unreadableKeyFileIsReportedAndKept()
{
    // A folder named keys.txt exists but cannot be read as a file.
    QVERIFY(QDir(m_dir->path()).mkdir(u"keys.txt"_s));
    TestForm& form = showForm();
    const QStringList lines = logLines(form);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(2).startsWith(u"Не удалось прочитать файл \"keys.txt\""_s));
    QCOMPARE(window::memo::text(*form.KeysMemo), u"7530000048"_s);
    form.KeysMemo->setPlainText(u"333"_s);
    form.close();
    // Not overwritten, so no write is even tried.
    QVERIFY(form.alerts.isEmpty());
    QVERIFY(QFileInfo(path(u"keys.txt"_s)).isDir());
    // The block applies to the unreadable list alone; the other one is still saved.
    QVERIFY(QFile::exists(path(u"keys2.txt"_s)));
}

// The folder has to appear after showForm(). Were it there at start-up, the read would fail first
// and closing would skip the write that this test wants to see fail.
void MainFormTest::unwritableKeyFileIsReported()
{
    TestForm& form = showForm();
    // After start-up a folder takes the file's place, so the list cannot be written.
    QVERIFY(QDir(m_dir->path()).mkdir(u"keys2.txt"_s));
    form.close();
    QCOMPARE(form.alerts.size(), 1);
    QCOMPARE(form.alerts.at(0).first, u"Внимание!"_s);
    QVERIFY(form.alerts.at(0).second.startsWith(u"Не удалось записать список в файл \"keys2.txt\":"_s));
    // The other list is still written.
    QCOMPARE(testsupport::readFile(path(u"keys.txt"_s)), QByteArray("7530000048"));
}

void MainFormTest::loadKeysFromPickedFile()
{
    TestForm& form = showForm();
    QVERIFY(testsupport::writeFile(path(u"other.txt"_s),
                                   bytes({0xFF, 0xFE, 0x35, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x36, 0x00})));
    // Focus is moved away first, so that finding it on StartButton afterwards can only come from
    // loadKeysFrom().
    form.LogsMemo->setFocus();
    form.loadKeysFrom(path(u"other.txt"_s));
    QCOMPARE(window::memo::text(*form.KeysMemo), u"5\n6"_s);
    QCOMPARE(form.focusWidget(), form.StartButton);

    form.loadKeysFrom(path(u"absent.txt"_s));
    // A failed load leaves both the list and its remembered encoding as they were; the bytes
    // written on closing below confirm the second part.
    QCOMPARE(window::memo::text(*form.KeysMemo), u"5\n6"_s);
    QVERIFY(logLines(form).last().startsWith(u"Не удалось прочитать файл \"absent.txt\""_s));

    // The list is written back in the encoding of the file it came from.
    form.close();
    // The list goes to keys.txt in the form's own folder, not back to the file it was picked from.
    QCOMPARE(testsupport::readFile(path(u"keys.txt"_s)),
             bytes({0xFF, 0xFE, 0x35, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x36, 0x00}));
}

void MainFormTest::emptyListStartLogsOnlyTheMessage()
{
    TestForm& form = showForm();
    QCOMPARE(logLines(form).size(), 2);
    form.KeysMemo->setPlainText(u"  \n\t\n \n"_s);
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    // The two start-up lines are gone: pressing the button clears the log even when the start is
    // then turned down, leaving just this message.
    QCOMPARE(logLines(form), QStringList{u"Внесите ключевые фразы для поиска на сайте в список!"_s});
    QVERIFY(!form.runIsActive());
    QVERIFY(form.StartButton->isEnabled());
    // Lets the event loop run for 200 ms, so that a run begun in the background would have time to
    // add a log line or create a file.
    QTest::qWait(200);
    QCOMPARE(logLines(form), QStringList{u"Внесите ключевые фразы для поиска на сайте в список!"_s});
    // The form has not been closed, so the key lists are not on disk either and the folder must be
    // empty.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{});
}

// A portal setting that is set but blank: СТАРТ logs why and starts no run.
void MainFormTest::blankPortalSettingStartLogsTheRefusal()
{
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state.
    const bool wasSet = qEnvironmentVariableIsSet("PLAN_HARVESTER_PORTAL");
    const QByteArray was = qgetenv("PLAN_HARVESTER_PORTAL");
    // Set just long enough for fromEnvironment() to read it, and put back before any check that
    // could leave the function early, so later tests see the old environment.
    qputenv("PLAN_HARVESTER_PORTAL", " ");
    harvest::RunSettings settings = harvest::RunSettings::fromEnvironment();
    if (wasSet)
        qputenv("PLAN_HARVESTER_PORTAL", was);
    else
        qunsetenv("PLAN_HARVESTER_PORTAL");
    // Only the folder is taken from the test's settings; the rest stays as read from the
    // environment, including the blank portal address.
    settings.folder = FormSettings(m_dir->path()).folder;
    // Replaces the form that init() built, since the settings are passed in at construction.
    m_form = std::make_unique<TestForm>(settings);

    TestForm& form = showForm();
    form.KeysMemo->setPlainText(u"7530000048"_s);
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    const QStringList refusal{
        u"переменная окружения PLAN_HARVESTER_PORTAL задана, но пуста: адрес портала не задан; задайте адрес вида "
        u"https://сервер или уберите переменную"_s};
    QCOMPARE(logLines(form), refusal);
    QVERIFY(!form.runIsActive());
    QVERIFY(form.StartButton->isEnabled());
    QTest::qWait(200);
    QCOMPARE(logLines(form), refusal);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{});
}

void MainFormTest::pauseAndStopWithoutRunDoNothing()
{
    TestForm& form = showForm();
    form.ProgressBar->setRange(10);
    // A position of 4 out of 10 stands out from both ends, so a button that reset or filled the
    // bar would be noticed.
    form.ProgressBar->setPosition(4);
    const QString before = window::memo::text(*form.LogsMemo);
    QTest::mouseClick(form.PauseButton, Qt::LeftButton);
    QTest::mouseClick(form.StopButton, Qt::LeftButton);
    QCOMPARE(window::memo::text(*form.LogsMemo), before);
    QCOMPARE(form.ProgressBar->position(), 4);
}

void MainFormTest::snapshotReadsTheControls()
{
    TestForm& form = showForm();
    form.KeysMemo->setPlainText(u" 7707083893 \n\n5260000000\n"_s);
    form.Keys2Memo->setPlainText(u"страхование"_s);
    form.StructuredCheckBox->setChecked(false);
    form.FZ223CheckBox->setChecked(false);
    form.FilterKeys2CheckBox->setChecked(true);
    form.YearFromSpinEdit->setValue(2020);
    form.YearToSpinEdit->setValue(2022);
    const harvest::ControlSnapshot s = form.takeSnapshot();
    // The snapshot takes lines as typed: the spaces around the first key stay and the blank line
    // in the middle becomes an empty string, while the final line break adds nothing. " 7707083893
    // \n\n5260000000\n" thus gives three lines.
    QCOMPARE(s.keyLines, (QStringList{u" 7707083893 "_s, QString(), u"5260000000"_s}));
    QCOMPARE(s.subjectLines, QStringList{u"страхование"_s});
    QVERIFY(!s.structured);
    QVERIFY(s.notStructured);
    QVERIFY(s.fz44);
    QVERIFY(!s.fz223);
    // The box for this one is hidden and starts unchecked, and the interval of 0 below also comes
    // from a hidden control; the snapshot reads them all the same.
    QVERIFY(!s.fz94);
    QCOMPARE(s.yearFrom, 2020);
    QCOMPARE(s.yearTo, 2022);
    QCOMPARE(s.intervalSeconds, 0);
    QVERIFY(s.filterKeys2);
}

// "typed" is the text the key press should add to the box, empty where it should add none. Key and
// modifiers travel as int, and selectAll() casts them back.
void MainFormTest::selectAll_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selectsAll");
    QTest::addColumn<QString>("typed");

    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    for (const QString& box : {u"KeysMemo"_s, u"Keys2Memo"_s, u"LogsMemo"_s}) {
        const QByteArray b = box.toLatin1();
        QTest::addRow("%s Ctrl+A", b.constData()) << box << int(Qt::Key_A) << ctrl << true << QString();
        QTest::addRow("%s Ctrl+Shift+A", b.constData()) << box << int(Qt::Key_A) << (ctrl | shift) << true << QString();
        // Shift or Alt held along with Ctrl must not stop the selection; the two rows after the
        // loop fix the limits, A without Ctrl and Ctrl with another letter.
        QTest::addRow("%s Ctrl+Alt+A", b.constData()) << box << int(Qt::Key_A) << (ctrl | alt) << true << QString();
    }
    QTest::newRow("A alone types") << u"KeysMemo"_s << int(Qt::Key_A) << 0 << false << u"a"_s;
    QTest::newRow("Ctrl+B selects nothing") << u"LogsMemo"_s << int(Qt::Key_B) << ctrl << false << QString();
}

void MainFormTest::selectAll()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, selectsAll);
    QFETCH(QString, typed);

    TestForm& form = showForm();
    auto* memo = form.findChild<QPlainTextEdit*>(box);
    QVERIFY(memo != nullptr);
    memo->setPlainText(u"abc\ndef"_s);
    // With the cursor at the end nothing is selected beforehand, and a typed letter lands after
    // "def", giving "abc\ndefa" for the row that types.
    memo->moveCursor(QTextCursor::End);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (selectsAll) {
        // selectedText() separates paragraphs with U+2029 and not with "\n", so the expected text
        // has to use it too.
        QCOMPARE(memo->textCursor().selectedText(), u"abc\u2029def"_s);
    } else {
        QVERIFY(!memo->textCursor().hasSelection());
        QCOMPARE(window::memo::text(*memo), u"abc\ndef"_s + typed);
    }
}

// The position stays between 0 and the maximum whichever of the two is set last: 15 of 10 becomes
// 10, -2 becomes 0, and 7 becomes 5 when the maximum drops to 5.
void MainFormTest::progressAndHint()
{
    window::GradientProgressBar bar;
    bar.setRange(10);
    bar.setPosition(15);  // kept within the maximum
    QCOMPARE(bar.position(), 10);
    bar.setPosition(-2);
    QCOMPARE(bar.position(), 0);
    bar.setPosition(7);
    bar.setRange(5);  // a smaller maximum pulls the position down
    QCOMPARE(bar.position(), 5);
    bar.setRange(0);
    QCOMPARE(bar.position(), 0);
    bar.resize(100, 17);
    // grab() paints the bar while its maximum is still 0, the case in which a share of position to
    // maximum has no valid divisor.
    QVERIFY(!bar.grab().isNull());
}

void MainFormTest::frontEndRunsReportsOnWindowThread()
{
    TestForm& form = showForm();
    // A separate log and bar are used, so the form's own start-up lines do not mix with the lines
    // counted here.
    QPlainTextEdit log;
    window::GradientProgressBar bar;
    window::WindowFrontEnd frontEnd(form, log, bar, {});

    // From the window's thread: at once.
    bool ran = false;
    // A call that queued the work and waited for it would block here, because the thread that has
    // to run it is the one waiting. The flag is checked directly afterwards, with no event loop in
    // between.
    frontEnd.invoke([&] { ran = QThread::currentThread() == form.thread(); });
    QVERIFY(ran);

    // From another thread: on the window's thread, and the caller waits for it.
    std::atomic<bool> done{false};
    bool onWindowThread = false;
    std::thread worker([&] {
        // The function captures local variables by reference, which holds only because invoke()
        // does not return before it has run.
        frontEnd.invoke([&] {
            onWindowThread = QThread::currentThread() == form.thread();
            frontEnd.addLogLine(u"строка 1"_s);
            frontEnd.addLogLine(u"\r\nстрока 2"_s);
            // 12 is beyond the maximum of 10. The hint below must use the limited position, so it
            // says 10 of 10 with 0 left and not -2.
            frontEnd.setProgress(12, 10);
        });
        done = true;
    });
    // The polling keeps the event loop of the window's thread running, which the worker's call
    // depends on. Joining first would leave each thread waiting for the other.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
    worker.join();
    QVERIFY(onWindowThread);
    // A line that begins with CR LF shows the rest on a line of its own.
    QCOMPARE(frontEnd.logLines(), (QStringList{u"строка 1"_s, QString(), u"строка 2"_s}));
    QCOMPARE(bar.maximum(), 10);
    QCOMPARE(bar.position(), 10);
    QCOMPARE(bar.toolTip(), u"10 из 10, осталось 0"_s);
    frontEnd.clearLog();
    QCOMPARE(frontEnd.logLines(), QStringList{});
}

// Supplies main() with a QApplication, which widgets need. The generated moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
