#pragma once

#include "output/PositionsTable.h"

#include <QString>

#include <array>

namespace harvest {

class RunContext;

// One line of the positions table as a plan extraction fills it: the values of
// columns 1 to 24 and which of them are blank-led. Columns 1 and 8 are always
// blank-led and column 8 is written untrimmed, as the table wants it.
class PositionLine {
public:
    // Sets column (1 to 24).
    void set(int column, const QString& value, bool blankLed = false);

    // Writes columns 1 to 23 with WriteField and column 24 with WriteLastField
    // into the run's table, then sets PositionsWritten.
    void write(RunContext& run) const;

private:
    std::array<QString, output::kColumnCount> m_values;
    std::array<bool, output::kColumnCount> m_blankLed{};
};

}  // namespace harvest
