#include "survey/name_pairing.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string_view>;
using Pairing = std::vector<std::optional<std::size_t>>;

TEST(NamePairing, ExactFirstThenTheFirstFreeNameIgnoringCase)
{
    struct Case {
        char const* what;
        Names stored, current;
        Pairing pairs;
        std::vector<bool> taken;
    };
    auto none = std::nullopt;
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

} // namespace
