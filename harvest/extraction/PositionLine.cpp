/*
 * Holds one table line in memory by column number and writes it out field by field; write changes
 * nothing in the line, so a caller may reset a column and write again.
 */
#include "harvest/extraction/PositionLine.h"

#include "harvest/seam/RunContext.h"
#include "output/PositionsTable.h"

namespace harvest {

namespace {

constexpr int kKeyPhraseColumn = 1;
constexpr int kActivityColumn = 8;

}  // namespace

void PositionLine::set(int column, const QString& value, bool blankLed)
{
    Q_ASSERT(column >= 1 && column <= output::kColumnCount);
    m_values[column - 1] = value;
    m_blankLed[column - 1] = blankLed;
}

void PositionLine::write(RunContext& run) const
{
    output::PositionsTable& table = run.table();
    for (int column = 1; column < output::kColumnCount; ++column) {
        // Forced here, so set(8, value) with blankLed left at false still goes out blank-led.
        const bool blankLed = m_blankLed[column - 1] || column == kKeyPhraseColumn || column == kActivityColumn;
        table.WriteField(m_values[column - 1], blankLed, column != kActivityColumn);
    }
    table.WriteLastField(m_values[output::kColumnCount - 1]);
    run.setPositionsWritten();
    run.counters().lineWritten(m_values);
}

}  // namespace harvest
