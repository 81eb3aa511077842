/*
 * Builds the controls once at a fixed design size and afterwards only moves and stretches them,
 * without Qt's layout classes. createControls makes the widgets and records in m_placements a
 * design rectangle and an anchor for those that sit directly on the window. placeControls derives
 * each current rectangle from that record and the window's size, at start and again on every
 * resize event. Since it starts from the design values each time, repeated resizing adds up no
 * drift.
 */
#include "window/uMain.h"

#include "window/GradientProgressBar.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>

using namespace Qt::StringLiterals;

// The window's layout: its controls with their names, texts and places as the
// form was designed, their tab order, and how they follow a resize.
namespace window {

namespace {

// The client area the controls' places are given for.
constexpr int kDesignWidth = 889;
// The progress bar marks these limits: it starts at 471 and is 17 high, which gives 488, and it is
// 889 wide. Changing the design size means changing the rectangles in createControls too.
constexpr int kDesignHeight = 488;

QFont formFont(int pixelSize)
{
    // Tahoma where it exists; otherwise a sans-serif of about its width.
    QFont font;
    font.setFamilies(
        {u"Tahoma"_s, u"DejaVu Sans Condensed"_s, u"Liberation Sans Narrow"_s, u"Arial"_s, u"DejaVu Sans"_s});
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels matches places given in pixels; a size in points would change with the
    // screen's resolution setting.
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
    // Tab leaves the box instead of typing a tab character, so the order set in setTabOrder works
    // from inside the boxes too.
    memo->setTabChangesFocus(true);
    return memo;
}

// The given width is a minimum. With 53 given, a text that needs 60 makes the box 60 wide, and one
// that needs 48 leaves it at 53. The height is taken as given.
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

// The default size is an invalid QSize, so a label made without one keeps the size of its text.
// Otherwise each dimension takes the larger value: a text of 130 by 14 with {141, 13} given
// becomes 141 by 14.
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
    // The range has to be set before any value: QSpinBox stops at 99 by default, and a year such
    // as 2023 would be cut down to that.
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

}  // namespace

// The order matters. The font comes first because labels and check boxes measure their texts as
// they are created, and the tab order and the places need the controls and m_placements that
// createControls fills.
void TMainForm::buildLayout()
{
    setFont(formFont(11));
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(560, 320);
    createControls();
    setTabOrder();
    placeControls();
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
    // Hidden but still read by takeSnapshot, so a run gets false for it unless code checks the
    // box.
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
    // makeLabel measured the text before it was bold, so the size is taken again, and the minimum
    // is applied again because adjustSize() drops it.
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

    // Controls whose width was fitted to their text enter with geometry(), so a resize does not
    // bring back the narrower designed width. The boxes' rectangles are given here for the first
    // time. Controls inside a group box are left out: their places are relative to the group and
    // move with it.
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

// Links neighbours pair by pair, 15 calls for the 16 controls, each continuing the chain from the
// one before. The call names QWidget because this method hides the static one of the same name.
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

// dx and dy are negative below the design size. At the minimum of 560 by 320 they are -329 and
// -168: LogsMemo shrinks from 465 by 442 to 136 by 274, and GroupBox1 moves up from 305 to 137,
// still 6 below KeysMemo, which ends at 131.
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
                // Moving and widening together keep the bar on the bottom edge across the full
                // width: at 560 by 320 it starts at 303 and is 560 wide.
                r.translate(0, dy);
                r.setWidth(r.width() + dx);
                break;
        }
        p.widget->setGeometry(r);
    }
}

// Harmless before createControls has run, as m_placements is then empty and the loop does nothing.
void TMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

}  // namespace window
