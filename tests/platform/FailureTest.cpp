#include "platform/Failure.h"
#include "platform/Outcome.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

template <typename Raise>
QString messageOfRaised(Raise raise)
{
    try {
        raise();
    } catch (...) {
        return platform::currentFailureMessage();
    }
    return u"<nothing raised>"_s;
}

TEST(FailureTest, CurrentFailureMessageNamesEveryKindOfFailure)
{
    EXPECT_EQ(messageOfRaised([] { throw platform::Failure(u"Не удалось создать файл"_s); }),
              u"Не удалось создать файл"_s);
    EXPECT_EQ(messageOfRaised([] { throw std::runtime_error("disk full"); }), u"disk full"_s);
    EXPECT_FALSE(messageOfRaised([] { throw std::bad_alloc(); }).isEmpty());
    EXPECT_EQ(messageOfRaised([] { throw 42; }), u"неизвестная ошибка"_s);
}

platform::Outcome<int> half(int n)
{
    if (n % 2 != 0)
        return platform::failed(u"нечётное число %1"_s.arg(n));
    return n / 2;
}

TEST(OutcomeTest, HoldsAValueOrWhyItFailed)
{
    const platform::Outcome<int> four = half(8);
    ASSERT_TRUE(four.ok());
    EXPECT_EQ(four.value(), 4);
    EXPECT_TRUE(four.error().isEmpty());

    const platform::Outcome<int> odd = half(7);
    EXPECT_FALSE(odd);
    EXPECT_EQ(odd.error(), u"нечётное число 7"_s);

    const platform::Outcome<> done{};
    EXPECT_TRUE(done);
    const platform::Outcome<> refused = platform::failed(u"отказано"_s);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), u"отказано"_s);
}

}  // namespace
