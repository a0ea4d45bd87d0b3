// Sorting of bookmark lists and the quicksort underneath it.
#include "config/Bookmarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace quillet {
namespace {

struct SortCase
{
    std::string name;
    std::vector<qint32> values;
};

void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.name;
}

class QuickSortLongsTest : public ::testing::TestWithParam<SortCase>
{ };

TEST_P(QuickSortLongsTest, SortsWholeRangeAscending)
{
    std::vector<qint32> values = GetParam().values;
    std::vector<qint32> expected = values;
    std::sort(expected.begin(), expected.end());

    QuickSortLongs(values, 0, int(values.size()) - 1);

    EXPECT_EQ(values, expected);
}

INSTANTIATE_TEST_SUITE_P(Arrays, QuickSortLongsTest,
    ::testing::Values(SortCase { "empty", {} }, SortCase { "single", { 42 } },
        SortCase { "pair_reversed", { 9, 1 } }, SortCase { "already_sorted", { 0, 3, 8, 120, 877, 5000 } },
        SortCase { "reversed", { 5000, 877, 120, 8, 3, 0 } },
        SortCase { "duplicates", { 7, 3, 7, 0, 3, 7, 3, 0 } }, SortCase { "all_equal", { 4, 4, 4, 4, 4 } },
        SortCase { "negatives_and_extremes", { 0, -5, 2147483647, -2147483647 - 1, 12, -5 } },
        SortCase { "bookmark_like", { 0, 877, 120, 4411, 9, 120 } }),
    [](const auto &info) { return info.param.name; });

TEST(QuickSortLongs, SortsOnlyTheGivenRange)
{
    std::vector<qint32> values { 9, 8, 7, 6, 5, 4 };
    QuickSortLongs(values, 1, 4);
    EXPECT_EQ(values, (std::vector<qint32> { 9, 5, 6, 7, 8, 4 }));
}

struct BookmarkCase
{
    std::string name;
    QString stored;
    bool converts;
    QString expected;
};

void PrintTo(const BookmarkCase &c, std::ostream *os)
{
    *os << c.name << " \"" << c.stored.toStdString() << '"';
}

class SortBookmarksTest : public ::testing::TestWithParam<BookmarkCase>
{ };

TEST_P(SortBookmarksTest, RewritesListInAscendingOrder)
{
    const BookmarkCase &c = GetParam();
    TabEntry entry;
    entry.Bookmarks = c.stored;

    EXPECT_EQ(SortBookmarks(entry), c.converts);
    EXPECT_EQ(entry.Bookmarks, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, SortBookmarksTest,
    ::testing::Values(BookmarkCase { "out_of_order", "0-877-120", true, "0-120-877" },
        BookmarkCase { "already_sorted", "0-120-877", true, "0-120-877" },
        BookmarkCase { "only_zero", "0", true, "0" },
        BookmarkCase { "duplicates_kept", "0-50-7-50", true, "0-7-50-50" },
        // A trailing line break is white space around the number and is dropped on rewrite.
        BookmarkCase { "trailing_cr", "0-30-4\r", true, "0-4-30" },
        BookmarkCase { "not_a_number", "0-12-x", false, "0-12-x" },
        BookmarkCase { "empty_part", "0--12", false, "0--12" },
        BookmarkCase { "beyond_32_bits", "0-4294967296", false, "0-4294967296" }),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace quillet
