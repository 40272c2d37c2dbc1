/*
 * Pairs a stored folder list with a current one and checks what can be said of each stored folder.
 * FolderPairing is built from both lists and answers by index. StoredFolderPlaces is then built
 * from the stored list and that pairing, and turns a stored path into the place to look, or
 * nullopt when the folder is certainly gone.
 */
#include "survey/folder_pairing.h"

#include <gtest/gtest.h>

namespace {

using survey::FolderList;
using Pairing = std::vector<std::optional<std::size_t>>;

// A folder is matched below its parent's partner, and an exact spelling wins over one that differs
// in case. With Data paired to Data, the stored Sub is not matched to daTA\Sub, though the whole
// paths differ in case alone.
TEST(FolderPairing, FoldersPairComponentByComponentNeverByTheirWholePathFolded)
{
    struct Case {
        char const* what;
        FolderList stored, current;
        Pairing pairs;
        std::vector<bool> taken;
        std::vector<bool> certainly_gone;
        std::vector<std::string> spelt_now;
    };
    auto none = std::nullopt;
    for (auto const& c : {
             Case { "the same tree", { "C:\\", "C:\\A\\", "C:\\A\\B\\" }, { "C:\\", "C:\\A\\", "C:\\A\\B\\" },
                 { 0, 1, 2 }, { true, true, true }, { false, false, false }, { "C:\\", "C:\\A\\", "C:\\A\\B\\" } },
             Case { "a folder spelt anew, its subfolder with it", { "C:\\", "C:\\data\\", "C:\\data\\Sub\\" },
                 { "C:\\", "C:\\DATA\\", "C:\\DATA\\Sub\\" }, { 0, 1, 2 }, { true, true, true },
                 { false, false, false }, { "C:\\", "C:\\DATA\\", "C:\\DATA\\Sub\\" } },
             // The old subfolder stays below the folder spelt exactly, which holds none now.
             Case { "a twin in another case beside the old folder", { "C:\\", "C:\\Data\\", "C:\\Data\\Sub\\" },
                 { "C:\\", "C:\\Data\\", "C:\\daTA\\", "C:\\daTA\\Sub\\" }, { 0, 1, none },
                 { true, true, false, false }, { false, false, false }, { "C:\\", "C:\\Data\\", "C:\\Data\\Sub\\" } },
             Case { "one of two twins gone, and what was below it", { "C:\\", "C:\\B\\", "C:\\b\\", "C:\\B\\X\\" },
                 { "C:\\", "C:\\b\\", "C:\\b\\X\\" }, { 0, none, 1, none }, { true, true, false },
                 { false, true, false, true }, { "C:\\", "C:\\B\\", "C:\\b\\", "C:\\B\\X\\" } },
             Case { "below a folder the walk did not list", { "C:\\", "C:\\A\\", "C:\\A\\B\\", "C:\\A\\B\\C\\" },
                 { "C:\\", "C:\\a\\" }, { 0, 1, none, none }, { true, true }, { false, false, false, false },
                 { "C:\\", "C:\\a\\", "C:\\a\\B\\", "C:\\a\\B\\C\\" } },
             Case { "drives pair by their letter in any case", { "c:\\", "D:\\" }, { "C:\\", "E:\\" }, { 0, none },
                 { true, false }, { false, false }, { "C:\\", "D:\\" } },
             Case { "no stored list", {}, { "C:\\" }, {}, { false }, {}, {} },
         }) {
        SCOPED_TRACE(c.what);
        survey::FolderPairing pairing(c.stored, c.current);
        Pairing pairs;
        std::vector<bool> gone;
        std::vector<std::string> spelt;
        for (std::size_t s = 0; s < c.stored.size(); ++s) {
            pairs.push_back(pairing.current_of(s));
            gone.push_back(pairing.certainly_gone(s));
            spelt.push_back(pairing.spelt_now(s));
        }
        std::vector<bool> taken;
        // taken goes by index into current, the other three by index into stored.
        for (std::size_t i = 0; i < c.current.size(); ++i)
            taken.push_back(pairing.taken(i));
        EXPECT_EQ(pairs, c.pairs);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(gone, c.certainly_gone);
        EXPECT_EQ(spelt, c.spelt_now);
    }
}

TEST(FolderPairing, TheStoredPlacesSayWhereToLookAndWhatIsGone)
{
    FolderList stored { "C:\\", "C:\\B\\", "C:\\b\\", "C:\\data\\", "C:\\data\\old\\" };
    FolderList current { "C:\\", "C:\\b\\", "C:\\DATA\\" };
    survey::FolderPairing pairing(stored, current);
    survey::StoredFolderPlaces places(stored, pairing);
    EXPECT_EQ(places.now("C:\\B\\"), std::nullopt);
    EXPECT_EQ(places.now("C:\\b\\"), "C:\\b\\");
    EXPECT_EQ(places.now("C:\\data\\"), "C:\\DATA\\");
    // This one has no partner but is not certainly gone, so its path is rebuilt on the new
    // spelling of its parent.
    EXPECT_EQ(places.now("C:\\data\\old\\"), "C:\\DATA\\old\\");
    EXPECT_EQ(places.now("C:\\elsewhere\\"), "C:\\elsewhere\\");
}

} // namespace
