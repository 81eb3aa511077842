#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace harvest {

// What a front end (the window, the console) does for a run. The run calls
// invoke() from its own thread; the front end carries out fn on its own thread
// and returns when fn has finished, so the run waits for every report. The
// other members are called only from inside such an fn.
class RunFrontEnd {
public:
    virtual ~RunFrontEnd() = default;

    virtual void invoke(const std::function<void()>& fn) = 0;

    // The log box.
    virtual void clearLog() = 0;
    virtual void addLogLine(const QString& line) = 0;
    // The log's lines as the operator sees them (saved to the log file).
    virtual QStringList logLines() const = 0;

    // Sets the bar's maximum, then its position (kept within 0..maximum), and
    // the hint (progressHint). The front end's own event loop keeps it
    // responsive between reports; nothing is processed here.
    virtual void setProgress(int position, int maximum) = 0;

    // Disables (busy) or enables the input controls: KeysMemo, Keys2Memo,
    // StartButton, the five filter check boxes, the two year boxes,
    // FilterKeys2CheckBox and FilterStatusCheckBox.
    virtual void setInputsEnabled(bool enabled) = 0;
};

}  // namespace harvest
