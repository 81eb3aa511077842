/*
 * Draws a progress bar by hand from a position and a maximum. The setters store their values and
 * schedule a repaint with update(); paintEvent() later works out the filled width from what is
 * stored then, so several changes in a row may share one repaint.
 */
#include "window/GradientProgressBar.h"

#include <QLinearGradient>
#include <QPainter>

namespace window {

GradientProgressBar::GradientProgressBar(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background before painting, so paintEvent() has to cover the whole
    // widget itself; its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientProgressBar::setRange(int maximum)
{
    m_maximum = maximum;
    // qMax keeps the upper bound from falling below the lower one when the maximum is negative. A
    // position cut by a smaller range is not restored by a later larger one.
    m_position = qBound(0, m_position, qMax(0, m_maximum));
    update();
}

void GradientProgressBar::setPosition(int position)
{
    m_position = qBound(0, position, qMax(0, m_maximum));
    update();
}

void GradientProgressBar::setColors(const QColor& from, const QColor& to)
{
    m_from = from;
    m_to = to;
    update();
}

QSize GradientProgressBar::sizeHint() const
{
    return {200, 17};
}

void GradientProgressBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect frame = rect();
    const QPalette& pal = palette();

    // A sunken trough: the dark edge above and left, the light edge below and right.
    painter.fillRect(frame, pal.color(QPalette::Window));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());

    const QRect inside = frame.adjusted(1, 1, -1, -1);
    if (m_maximum <= 0 || m_position <= 0 || inside.isEmpty())
        return;
    // Multiplied in 64 bits, since width times position can exceed an int. A 200 pixel bar has 198
    // inside: position 50 of 100 fills 99, and 1 of 1000 rounds down to 0 and draws nothing.
    const qint64 filledWidth = static_cast<qint64>(inside.width()) * m_position / m_maximum;
    if (filledWidth <= 0)
        return;
    const QRect filled(inside.left(), inside.top(), static_cast<int>(filledWidth), inside.height());
    QLinearGradient gradient(filled.topLeft(), filled.topRight());
    gradient.setColorAt(0.0, m_from);
    gradient.setColorAt(1.0, m_to);
    painter.fillRect(filled, gradient);
}

}  // namespace window
