/*
 * Drives cli::TerminalFrontEnd with temporary files in place of the terminal, one for log lines
 * and one for the progress bar, and reads back the exact bytes written to each. The bar has to be
 * erased before a log line and drawn again after it, and the tests follow that sequence through
 * quiet mode, a stop and a second thread. The files are declared before the front end, so they are
 * closed only after it is gone.
 */
#include "cli/TerminalFrontEnd.h"

#include "platform/LogTimestamp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

struct FileCloser {
    // unique_ptr skips the deleter for a null pointer, so a failed tmpfile() never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Contents(std::FILE* f)
{
    // A stream that was written to must be flushed or repositioned before it is read; rewind also
    // brings the reading back to the first byte.
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

// The carriage return goes to the first column and ESC [K clears from there to the end of the
// line.
const std::string kErase = "\r\x1b[K";

std::string Bar(const std::string& cells, const std::string& hint)
{
    // Clearing after the text removes what a longer earlier bar left to the right of it.
    return "\r[" + cells + "] " + hint + "\x1b[K";
}

TEST(TerminalFrontEnd, LogLinesPassAboveTheBar)
{
    File out(std::tmpfile());
    File bar(std::tmpfile());
    ASSERT_TRUE(out && bar);
    cli::TerminalFrontEnd frontEnd(out.get(), bar.get());

    frontEnd.addLogLine(u"первая"_s);  // no bar yet: nothing to erase or draw
    frontEnd.setProgress(3, 10);
    frontEnd.addLogLine(u"вторая"_s);
    frontEnd.finish();
    frontEnd.setProgress(4, 10);  // after the end nothing is drawn

    EXPECT_EQ(Contents(out.get()), "первая\nвторая\n");
    const std::string threeOfTen = Bar("#########---------------------", "3 из 10, осталось 7");
    // setProgress draws, the second log line erases and redraws, and finish erases. The bar has 30
    // cells, so 3 of 10 fills 9 of them.
    EXPECT_EQ(Contents(bar.get()), threeOfTen + kErase + threeOfTen + kErase);
    EXPECT_EQ(frontEnd.logLines(), (QStringList{u"первая"_s, u"вторая"_s}));
}

TEST(TerminalFrontEnd, NoBarStreamDrawsNothing)
{
    File out(std::tmpfile());
    ASSERT_TRUE(out);
    cli::TerminalFrontEnd frontEnd(out.get(), nullptr);
    frontEnd.setProgress(1, 2);
    frontEnd.addLogLine(u"строка"_s);
    frontEnd.finish();
    EXPECT_EQ(Contents(out.get()), "строка\n");
}

TEST(TerminalFrontEnd, QuietKeepsTheLinesForTheLogFileAndStillDrawsTheBar)
{
    File out(std::tmpfile());
    File bar(std::tmpfile());
    ASSERT_TRUE(out && bar);
    cli::TerminalFrontEnd frontEnd(out.get(), bar.get());
    frontEnd.setQuiet(true);
    frontEnd.setProgress(0, 2);
    frontEnd.addLogLine(u"строка"_s);

    EXPECT_EQ(Contents(out.get()), "");
    EXPECT_EQ(frontEnd.logLines(), QStringList{u"строка"_s});
    const std::string none = Bar(std::string(30, '-'), "0 из 2, осталось 2");
    // The bar is erased and redrawn around the line even though quiet mode prints none, and it
    // stays drawn because finish was not called.
    EXPECT_EQ(Contents(bar.get()), none + kErase + none);
}

TEST(TerminalFrontEnd, StopLineIsTimestampedAndTheBarGoesBackToZero)
{
    File out(std::tmpfile());
    File bar(std::tmpfile());
    ASSERT_TRUE(out && bar);
    cli::TerminalFrontEnd frontEnd(out.get(), bar.get());
    frontEnd.setProgress(2, 4);
    frontEnd.addStopLine();

    const QStringList lines = frontEnd.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(u": Останавливаем работу"_s)) << lines.first().toStdString();
    EXPECT_GT(lines.first().indexOf(u": Останавливаем работу"_s), 0);  // the timestamp comes first
    // Only the position is reset; the maximum of 4 stays.
    EXPECT_EQ(frontEnd.progressPosition(), 0);
    EXPECT_EQ(frontEnd.progressMaximum(), 4);
    const std::string text = Contents(bar.get());
    // Only the end is compared, since the file also holds the earlier drawing of 2 of 4.
    EXPECT_TRUE(text.ends_with(Bar(std::string(30, '-'), "0 из 4, осталось 4"))) << text;
}

// The stop line comes from the signal's thread while the run reports from its
// own: every line arrives whole, and the bar is never drawn inside a line.
TEST(TerminalFrontEnd, StopLineFromAnotherThreadInterleavesWholeLines)
{
    File out(std::tmpfile());
    File bar(std::tmpfile());
    ASSERT_TRUE(out && bar);
    cli::TerminalFrontEnd frontEnd(out.get(), bar.get());
    constexpr int kLines = 200;
    // Reports as the run makes them: through invoke(), timestamped inside.
    std::thread run([&frontEnd] {
        for (int i = 0; i < kLines; ++i) {
            frontEnd.invoke([&frontEnd, i] {
                frontEnd.setProgress(i, kLines);
                frontEnd.addLogLine(platform::logTimestamp() + u": строка %1"_s.arg(i));
            });
        }
    });
    for (int i = 0; i < 20; ++i)
        frontEnd.addStopLine();
    // The thread uses frontEnd by reference and writes to both files, so it must have ended before
    // anything is read back.
    run.join();

    const QStringList lines = frontEnd.logLines();
    EXPECT_EQ(lines.size(), kLines + 20);
    const QString printed = QString::fromStdString(Contents(out.get()));
    // The printed text must equal the kept lines in the same order, so a torn or swapped line
    // among the 220 breaks the comparison.
    EXPECT_EQ(printed, lines.join(u'\n') + u"\n"_s);
    EXPECT_EQ(printed.count(u"Останавливаем работу"_s), 20);
}

}  // namespace
