#pragma once

#include <QColor>
#include <QWidget>

namespace window {

// A smooth progress bar whose filled part is drawn as a horizontal gradient
// (dark green to light green by default). Unlike QProgressBar it keeps any
// position within 0..maximum instead of ignoring it, and a maximum of 0 just
// shows an empty bar, not a busy indicator.
class GradientProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit GradientProgressBar(QWidget* parent = nullptr);

    int position() const { return m_position; }
    int maximum() const { return m_maximum; }

    // The maximum first, then the position, kept within 0..maximum.
    void setRange(int maximum);
    void setPosition(int position);

    void setColors(const QColor& from, const QColor& to);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_position = 0;
    int m_maximum = 100;
    QColor m_from{0, 128, 0};
    QColor m_to{192, 220, 192};
};

}  // namespace window
