// Capturing standard error around a library call: the kept lines come back,
// everything else reaches the real standard error, from any thread.
#include "platform/StandardErrorCapture.h"

#include "platform/SystemCodePage.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kLibraryTags = {QByteArrayLiteral("[ERROR]"), QByteArrayLiteral("[WARNING]")};

// Standard error as the test sees it from outside the capture.
class StandardErrorCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { testing::internal::CaptureStderr(); }
    std::string outside() { return testing::internal::GetCapturedStderr(); }
};

// A word the libraries would write in the system's code page (a file name in
// their message): Cyrillic where the code page holds it, Latin letters beyond
// ASCII where it does not (a Western Windows).
QString wordOfTheCodePage()
{
    return testsupport::systemCodePageHoldsCyrillic() ? u"Ключ"_s : u"Schlüssel"_s;
}

TEST_F(StandardErrorCaptureTest, KeptLinesComeBackAndTheRestGoesOn)
{
    const QString word = wordOfTheCodePage();
    QStringList kept;
    {
        platform::StandardErrorCapture capture(kLibraryTags);
        std::fputs("[ERROR][src/packager.c:1711]: Error adding member to zipfile\n", stderr);
        std::fputs("a line of someone else\n", stderr);
        std::fprintf(stderr, "[WARNING]: %s\r\n", platform::toSystemCodePage(word).constData());
        std::fputs("no line end", stderr);
        kept = capture.take();
        EXPECT_TRUE(capture.take().isEmpty());
    }
    EXPECT_EQ(kept, (QStringList{u"[ERROR][src/packager.c:1711]: Error adding member to zipfile"_s,
                                 u"[WARNING]: "_s + word}));
    EXPECT_EQ(outside(), "a line of someone else\nno line end");
}

TEST_F(StandardErrorCaptureTest, WithoutTakeEverythingGoesOn)
{
    {
        platform::StandardErrorCapture capture(kLibraryTags);
        std::fputs("[ERROR] kept only when taken\nother\n", stderr);
    }
    std::fputs("after\n", stderr);
    EXPECT_EQ(outside(), "[ERROR] kept only when taken\nother\nafter\n");
}

TEST_F(StandardErrorCaptureTest, NestedCaptureOnTheSameThread)
{
    platform::StandardErrorCapture outer(kLibraryTags);
    std::fputs("[ERROR] outer 1\n", stderr);
    {
        platform::StandardErrorCapture inner(kLibraryTags);
        std::fputs("[ERROR] inner\n", stderr);
        EXPECT_EQ(inner.take(), QStringList{u"[ERROR] inner"_s});
    }
    std::fputs("[ERROR] outer 2\n", stderr);
    EXPECT_EQ(outer.take(), (QStringList{u"[ERROR] outer 1"_s, u"[ERROR] outer 2"_s}));
    EXPECT_EQ(outside(), "");
}

TEST_F(StandardErrorCaptureTest, ThreadsTakeTheirOwnLinesAndLoseNoneOfOthers)
{
    // Two threads capture around their "library calls" over and over while a
    // third writes to standard error without capturing anything.
    constexpr int kRounds = 200;
    std::atomic<int> wrongTakes{0};
    auto capturing = [&](const char* name) {
        for (int i = 0; i < kRounds; ++i) {
            platform::StandardErrorCapture capture(kLibraryTags);
            std::fprintf(stderr, "[ERROR] %s %d\n", name, i);
            const QStringList kept = capture.take();
            if (kept != QStringList{u"[ERROR] %1 %2"_s.arg(QString::fromLatin1(name)).arg(i)})
                ++wrongTakes;
        }
    };
    std::thread first(capturing, "first");
    std::thread second(capturing, "second");
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i)
            std::fprintf(stderr, "noise %d\n", i);
    });
    first.join();
    second.join();
    writer.join();

    EXPECT_EQ(wrongTakes.load(), 0);
    const QString seen = QString::fromStdString(outside());
    EXPECT_FALSE(seen.contains(u"[ERROR]"_s));
    for (int i = 0; i < kRounds; ++i)
        EXPECT_EQ(seen.count(u"noise %1\n"_s.arg(i)), 1) << i;
}

}  // namespace
