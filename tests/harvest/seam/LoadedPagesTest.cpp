/*
 * Checks a bounded page store keyed by address: what find() returns for kept, replaced and unknown
 * addresses, and which page gives way when the store is full.
 */
#include "harvest/seam/LoadedPages.h"

#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using harvest::LoadedPages;

namespace {

QString url(int n)
{
    return u"https://portal.test/epz/organization/view/info.html?organizationCode="_s + QString::number(n);
}

LoadedPages::Page page(const QString& text)
{
    return {text, text.toUtf8()};
}

TEST(LoadedPagesTest, KeepsTextAndBytesByAddress)
{
    LoadedPages pages;
    EXPECT_EQ(pages.find(url(1)), nullptr);
    // The body holds the bytes of one letter while the text is a whole word, so neither could have
    // been derived from the other.
    pages.keep(url(1), {u"Заказчик"_s, QByteArray("\xD0\x97", 2)});
    const LoadedPages::Page* kept = pages.find(url(1));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->text, u"Заказчик"_s);
    EXPECT_EQ(kept->body, QByteArray("\xD0\x97", 2));
    EXPECT_EQ(pages.find(url(2)), nullptr);

    pages.keep(url(1), page(u"новая"_s));
    EXPECT_EQ(pages.find(url(1))->text, u"новая"_s);
    EXPECT_EQ(pages.size(), 1);
}

TEST(LoadedPagesTest, TheLeastRecentlyUsedPageGoesFirst)
{
    LoadedPages pages;
    for (int i = 0; i < LoadedPages::kCapacity; ++i)
        pages.keep(url(i), page(QString::number(i)));
    // Using page 0 makes page 1 the least recently used.
    ASSERT_NE(pages.find(url(0)), nullptr);
    // The store already holds pages 0 to kCapacity - 1, so this page pushes one out: page 1, as
    // page 0 was just looked up.
    pages.keep(url(1000), page(u"one more"_s));

    EXPECT_EQ(pages.size(), LoadedPages::kCapacity);
    EXPECT_EQ(pages.find(url(1)), nullptr);
    ASSERT_NE(pages.find(url(0)), nullptr);
    ASSERT_NE(pages.find(url(2)), nullptr);
    EXPECT_EQ(pages.find(url(1000))->text, u"one more"_s);

    pages.clear();
    EXPECT_EQ(pages.size(), 0);
    EXPECT_EQ(pages.find(url(0)), nullptr);
}

}  // namespace
