/*
 * Checks how names from a stored list are matched to names in a current one, and the helpers this
 * rests on. A fixed table sets out the pairing rules, then random lists show that pairing each
 * case-insensitive group alone, with its indexes mapped back, gives the same result as pairing the
 * whole lists. That only holds if grouping and sorting agree on which names are equal, so the
 * comparison is also checked against the platform's own functions over every pair of byte values.
 * The last test covers taking the name of a direct child out of a full path.
 */
#include "survey/name_pairing.h"

#include "platform/text.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

using Names = std::vector<std::string_view>;
using Pairing = std::vector<std::optional<std::size_t>>;
using survey::NamePairs;

TEST(NamePairing, ExactFirstThenTheFirstFreeNameIgnoringCase)
{
    struct Case {
        char const* what;
        Names stored, current;
        // Indexed by stored name, each value being a position in current, or none when the stored
        // name found no partner.
        Pairing pairs;
        // Indexed by current name, so its length follows current and not stored.
        std::vector<bool> taken;
    };
    auto none = std::nullopt;
    // Exact matches are settled for the whole list before any fold. With stored {readme, README}
    // and current {README, ReadMe}, stored 1 takes current 0 exactly, and only then does stored 0
    // get current 1, giving {1, 0}.
    for (auto const& c : {
             Case { "siblings stay apart", { "B", "b" }, { "B", "b" }, { 0, 1 }, { true, true } },
             Case { "one sibling gone", { "B", "b" }, { "B" }, { 0, none }, { true } },
             Case { "one sibling new", { "b" }, { "B", "b" }, { 1 }, { false, true } },
             Case { "a name spelt anew", { "TEMP" }, { "temp" }, { 0 }, { true } },
             Case { "first in listing order", { "README" }, { "ReadMe", "readme" }, { 0 }, { true, false } },
             Case { "exact ones are never taken by a fold", { "readme", "README" }, { "README", "ReadMe" }, { 1, 0 },
                 { true, true } },
             Case { "a repeated stored name pairs once", { "a", "a" }, { "a", "A" }, { 0, none }, { true, false } },
         }) {
        SCOPED_TRACE(c.what);
        auto pairs = survey::pair_names(c.stored, c.current);
        EXPECT_EQ(pairs.current_of_stored, c.pairs);
        EXPECT_EQ(pairs.current_taken, c.taken);
    }
}

// What a reader of two sorted lists relies on: pairing each group of names
// equal ignoring case on its own gives the pairing of the whole lists.
TEST(NamePairing, GroupByGroupIsTheWholePairing)
{
    std::vector<std::string> spellings { "a", "A", "b", "B", "readme", "README", "ReadMe", "c" };
    // The fixed seed gives the same lists on each run, so a round number printed by a failure can
    // be reproduced.
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        auto pick = [&](std::size_t count) {
            std::vector<std::string_view> names;
            for (std::size_t i = 0; i < count; ++i)
                names.push_back(spellings[random() % spellings.size()]);
            return names;
        };
        // Zero to six names, so empty lists occur too. The stored side stays unsorted and may
        // repeat a name.
        auto stored = pick(random() % 7);
        auto current = pick(random() % 7);
        // A listing holds each name once, in listing order.
        std::sort(current.begin(), current.end(), platform::less_ignoring_case);
        // unique compares exactly, so "a" and "A" both stay as siblings.
        current.erase(std::unique(current.begin(), current.end()), current.end());
        auto whole = survey::pair_names(stored, current);

        NamePairs grouped;
        grouped.current_of_stored.assign(stored.size(), std::nullopt);
        grouped.current_taken.assign(current.size(), false);
        // These four groups cover every entry of spellings. A spelling added there without its
        // group here would keep the defaults in grouped and make the comparison fail.
        for (std::string_view group : { "a", "b", "readme", "c" }) {
            std::vector<std::string_view> group_stored, group_current;
            // Positions in the whole lists of the names in this group. For stored {b, a, B} and
            // group "b", stored_at is {0, 2}, so index 1 within the group means index 2 in the
            // whole list.
            std::vector<std::size_t> stored_at, current_at;
            for (std::size_t i = 0; i < stored.size(); ++i) {
                if (platform::equals_ignoring_case(stored[i], group)) {
                    group_stored.push_back(stored[i]);
                    stored_at.push_back(i);
                }
            }
            for (std::size_t i = 0; i < current.size(); ++i) {
                if (platform::equals_ignoring_case(current[i], group)) {
                    group_current.push_back(current[i]);
                    current_at.push_back(i);
                }
            }
            if (group_stored.empty() && group_current.empty())
                continue;
            auto pairs = survey::pair_names(group_stored, group_current);
            for (std::size_t i = 0; i < group_stored.size(); ++i) {
                // Unpaired names are skipped, as grouped already holds nullopt for them.
                if (auto c = pairs.current_of_stored[i])
                    grouped.current_of_stored[stored_at[i]] = current_at[*c];
            }
            for (std::size_t i = 0; i < group_current.size(); ++i)
                grouped.current_taken[current_at[i]] = pairs.current_taken[i];
        }
        EXPECT_EQ(grouped.current_of_stored, whole.current_of_stored) << round;
        EXPECT_EQ(grouped.current_taken, whole.current_taken) << round;
    }
}

TEST(NamePairing, CompareIgnoringCaseIsTheListingOrder)
{
    EXPECT_EQ(survey::compare_ignoring_case("readme", "README"), 0);
    EXPECT_LT(survey::compare_ignoring_case("a", "B"), 0);
    EXPECT_GT(survey::compare_ignoring_case("b", "A"), 0);
    EXPECT_LT(survey::compare_ignoring_case("a", "a.txt"), 0);
    // "_" is 95, between "Z" at 90 and "z" at 122, so folding to upper case would turn this result
    // round.
    EXPECT_GT(survey::compare_ignoring_case("Z", "_"), 0) << "folded to lower case, \"_\" sorts before \"z\"";
    // Every pair of bytes: the same order as a listing's sort, one group when
    // equal ignoring case.
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            // The braces build a two-character string from its characters, so a zero byte counts
            // as part of the name and does not end it.
            std::string a { 'n', static_cast<char>(x) }, b { 'n', static_cast<char>(y) };
            auto order = survey::compare_ignoring_case(a, b);
            ASSERT_EQ(order == 0, platform::equals_ignoring_case(a, b)) << x << " " << y;
            // For names equal ignoring case, only the equality is checked, not what
            // less_ignoring_case says of them.
            if (order != 0)
                ASSERT_EQ(order < 0, platform::less_ignoring_case(a, b)) << x << " " << y;
        }
    }
}

// The folder is given with its trailing backslash. There is a result only for a non-empty name
// directly inside it; a deeper path, another folder, the folder itself and an empty folder all
// give nothing.
TEST(NamePairing, NameInFolder)
{
    EXPECT_EQ(survey::name_in_folder("C:\\DATA\\", "C:\\DATA\\a.txt"), "a.txt");
    EXPECT_EQ(survey::name_in_folder("C:\\DATA\\", "C:\\DATA\\SUB\\a.txt"), std::nullopt);
    EXPECT_EQ(survey::name_in_folder("C:\\DATA\\", "C:\\OTHER\\a.txt"), std::nullopt);
    EXPECT_EQ(survey::name_in_folder("C:\\DATA\\", "C:\\DATA\\"), std::nullopt);
    EXPECT_EQ(survey::name_in_folder("", "a.txt"), std::nullopt);
}

} // namespace
