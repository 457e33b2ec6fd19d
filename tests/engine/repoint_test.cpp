#include "repoint.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "path_parts.h"

namespace kestrix {
namespace {

struct RepointCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> moves;  // in the order they happened
    std::vector<std::pair<std::string, std::string>> paths;  // path before the run -> where it is now
};

const RepointCase kRepointCases[] = {
    {"NothingRenamed", {}, {{"/d/a/x", "/d/a/x"}}},
    {"InsideAtAnyDepth", {{"/d/A", "/d/a"}}, {{"/d/A/x", "/d/a/x"}, {"/d/A/x/y/z", "/d/a/x/y/z"}}},
    {"FolderItselfIsNotInside", {{"/d/A", "/d/a"}}, {{"/d/A", "/d/A"}}},
    {"SimilarNamesAreNotInside", {{"/d/A", "/d/a"}}, {{"/d/AB/x", "/d/AB/x"}, {"/d/x", "/d/x"}}},
    {"ParentThenChild",
     {{"/d/A", "/d/a"}, {"/d/a/B", "/d/a/b"}},
     {{"/d/A/B/x", "/d/a/b/x"}, {"/d/A/C", "/d/a/C"}}},
    {"ChildThenParent",
     {{"/d/A/B", "/d/A/b"}, {"/d/A", "/d/a"}},
     {{"/d/A/B/x", "/d/a/b/x"}, {"/d/A/C", "/d/a/C"}}},
    // Two folders exchange their names through a third: each path follows its own folder.
    {"SwapThroughTemporary",
     {{"/d/a", "/d/t"}, {"/d/b", "/d/a"}, {"/d/t", "/d/b"}},
     {{"/d/a/x", "/d/b/x"}, {"/d/b/y", "/d/a/y"}}},
    {"NameTakenAgainAfterwards",
     {{"/d/a", "/d/b"}, {"/d/c", "/d/a"}},
     {{"/d/a/x", "/d/b/x"}, {"/d/c/y", "/d/a/y"}}},
    {"TrailingSlashIgnored", {{"/d/A/", "/d/a/"}}, {{"/d/A/x", "/d/a/x"}}},
    {"RelativePaths", {{"A", "a"}}, {{"A/x", "a/x"}}},
    {"InvalidUtf8BytesKept", {{"/d/\xE9", "/d/\xC9\xFF"}}, {{"/d/\xE9/\xFE", "/d/\xC9\xFF/\xFE"}}},
};

class RepointTest : public ::testing::TestWithParam<RepointCase> {};

TEST_P(RepointTest, PathsFollowTheirFolders) {
    const RepointCase& c = GetParam();
    FolderMoves moves;
    for (const auto& [from, to] : c.moves) moves.record(from, to);
    EXPECT_EQ(moves.empty(), c.moves.empty());
    for (const auto& [before, now] : c.paths) EXPECT_EQ(moves.repoint(before), now) << before;
}

INSTANTIATE_TEST_SUITE_P(Moves, RepointTest, ::testing::ValuesIn(kRepointCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A long list of renamed items, whose paths fill many of the blocks they are
// kept in (one path longer than a block among them), still answers for every
// item once the moves have been handed on to another owner.
TEST(RepointItselfTest, ALongListOfRenamesIsKeptWholeWhenHandedOn) {
    FolderMoves recorded;
    const std::string longName(70'000, 'n');
    recorded.record("/d/" + longName, "/d/long");
    for (int i = 0; i < 5'000; ++i) {
        recorded.record("/d/folder/IMG_" + std::to_string(10000 + i) + ".JPG",
                        "/d/folder/img_" + std::to_string(10000 + i) + ".jpg");
    }
    const FolderMoves moves = std::move(recorded);
    EXPECT_EQ(moves.size(), 5'001u);
    EXPECT_EQ(moves.repointItem("/d/" + longName), "/d/long");
    EXPECT_EQ(moves.repointItem("/d/folder/IMG_10000.JPG"), "/d/folder/img_10000.jpg");
    EXPECT_EQ(moves.repointItem("/d/folder/IMG_14999.JPG"), "/d/folder/img_14999.jpg");
    EXPECT_EQ(moves.repoint("/d/folder/IMG_12345.JPG", 0, true), "/d/folder/img_12345.jpg");
    EXPECT_EQ(moves.repointItem("/d/folder/IMG_15000.JPG"), "/d/folder/IMG_15000.JPG");
}

// Following renamed items rather than folders: an item renamed back, then
// the folder that holds it.
TEST(RepointItselfTest, ItemsFollowTheirOwnRenamesToo) {
    FolderMoves moves;
    moves.record("/d/dir/a", "/d/dir/A");
    moves.record("/d/dir", "/d/Dir");
    EXPECT_EQ(moves.repoint("/d/dir/a", 0, true), "/d/Dir/A");
    EXPECT_EQ(moves.repoint("/d/dir", 0, true), "/d/Dir");
    EXPECT_EQ(moves.repoint("/d/dir/", 0, true), "/d/Dir/");
    EXPECT_EQ(moves.repoint("/d/dir/b", 0, true), "/d/Dir/b");
    EXPECT_EQ(moves.repoint("/d/dir/a", 0, false), "/d/Dir/a");
    EXPECT_EQ(moves.repoint("/d/dir/ab", 0, true), "/d/Dir/ab");
}

// A list of renamed items followed item by item (as undo restores them):
// where no restored folder holds a path, the shorter way must land where the
// whole way does, chains, swaps and moves out of the folder included.
TEST(RepointItselfTest, ThePathsOfFoldersNoRenameHoldsTakeTheShorterWayToTheSamePlace) {
    FolderMoves moves;
    moves.record("/d/x/a", "/d/x/b");  // a chain: a to b, then b to c
    moves.record("/d/x/b", "/d/x/c");
    moves.record("/d/y/p", "/d/y/t");  // a swap through a temporary name
    moves.record("/d/y/q", "/d/y/p");
    moves.record("/d/y/t", "/d/y/q");
    moves.record("/d/z/m", "/d/w/m");  // out of its folder, which then moves
    moves.record("/d/w", "/d/W");
    moves.record("/d/v", "/d/V");  // a folder holding a listed item
    const std::pair<const char*, const char*> cases[] = {
        {"/d/x/a", "/d/x/c"}, {"/d/x/b", "/d/x/c"}, {"/d/x/k", "/d/x/k"},
        {"/d/y/p", "/d/y/q"}, {"/d/y/q", "/d/y/p"}, {"/d/z/m", "/d/W/m"},
        {"/d/v/i", "/d/V/i"}, {"/d/x/", "/d/x/"},   {"x/a", "x/a"},
    };
    for (const auto& [before, now] : cases) {
        EXPECT_EQ(moves.repoint(before, 0, true), now) << before;
        const std::string folder(FolderPart(before));
        const std::string shorter =
            moves.movesAFolderOf(folder) ? moves.repoint(before, 0, true) : moves.repointItem(before);
        EXPECT_EQ(shorter, now) << before;
    }
    EXPECT_FALSE(moves.movesAFolderOf("/d/x/"));
    EXPECT_TRUE(moves.movesAFolderOf("/d/v/"));
    EXPECT_TRUE(moves.movesAFolderOf("/d/w/sub/"));
}

// A path settled after some renames follows only the later ones.
TEST(RepointSinceTest, OnlyLaterRenamesApply) {
    FolderMoves moves;
    moves.record("/d/A", "/d/a");
    EXPECT_EQ(moves.size(), 1u);
    const std::size_t settled = moves.size();
    moves.record("/d/a", "/d/b");
    EXPECT_EQ(moves.repoint("/d/A/x", 0), "/d/b/x");
    EXPECT_EQ(moves.repoint("/d/a/x", settled), "/d/b/x");
    EXPECT_EQ(moves.repoint("/d/A/x", settled), "/d/A/x");
    EXPECT_EQ(moves.repoint("/d/a/x", moves.size()), "/d/a/x");
}

TEST(HoldingFoldersTest, EveryFolderAboveAPathAndNothingElse) {
    HoldingFolders holding;
    for (const char* path : {"/d/A/x/f", "/d/A/y", "/d/B", "rel/g"}) holding.addParentsOf(path);
    for (const char* folder : {"/d", "/d/A", "/d/A/", "/d/A/x", "rel"})
        EXPECT_TRUE(holding.contains(folder)) << folder;
    for (const char* other : {"/d/A/x/f", "/d/B", "/d/A/y", "/d/Ax", "", "/", "rel/g"}) {
        EXPECT_FALSE(holding.contains(other)) << other;
    }
}

// A long run of renamed folders stays fast: each path costs lookups per
// folder level, not per recorded rename.
TEST(RepointScaleTest, ManyRenamedFoldersAndDeepPaths) {
    FolderMoves moves;
    constexpr int kFolders = 100000;
    for (int i = 0; i < kFolders; ++i) moves.record("/d/F" + std::to_string(i), "/d/f" + std::to_string(i));
    for (int i = 0; i < kFolders; ++i) {
        const std::string name = std::to_string(i);
        ASSERT_EQ(moves.repoint("/d/F" + name + "/x/y"), "/d/f" + name + "/x/y");
    }
}

}  // namespace
}  // namespace kestrix
