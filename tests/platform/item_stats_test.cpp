/*
 * Tests StatItems, which takes a list of paths and returns one ItemStat per path in the same
 * order, giving whether it could be read, whether it is a folder, its size and its modification
 * time in nanoseconds. The first test covers a file, a folder, an empty file, a missing path and a
 * symbolic link, which is described as itself rather than as its target; the second checks that a
 * long list still yields the right stat at every position.
 */
#include "item_stats.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace kestrix::platform {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// Sets the access and modification times to the same instant; AT_SYMLINK_NOFOLLOW would change a
// link's own times. A failed assertion ends only this helper.
void SetModified(const std::string& path, std::int64_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(StatItems, SizeTimeAndKindOfEachItemItself) {
    TempFolder temp;
    ASSERT_TRUE(WriteFile(temp / "a.jpg", "12345"));
    ASSERT_EQ(mkdir((temp / "zdjęcia").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(temp / "zdjęcia/b.jpg", ""));
    ASSERT_EQ(symlink("a.jpg", (temp / "link").c_str()), 0);
    // Seconds times 1e9 plus nanoseconds: 1'700'000'000 s and 5 ns give 1'700'000'000'000'000'005.
    SetModified(temp / "a.jpg", 1'700'000'000, 5);
    SetModified(temp / "zdjęcia/b.jpg", 1'600'000'000, 0);

    const std::vector<std::string> paths = {temp / "a.jpg", temp / "zdjęcia", temp / "zdjęcia/b.jpg",
                                            temp / "gone", temp / "link"};
    // The views point into `paths`, which must outlive the call.
    const std::vector<ItemStat> stats = StatItems(std::vector<std::string_view>(paths.begin(), paths.end()));

    ASSERT_EQ(stats.size(), 5u);
    EXPECT_TRUE(stats[0].known);
    EXPECT_FALSE(stats[0].isFolder);
    EXPECT_EQ(stats[0].size, 5u);
    EXPECT_EQ(stats[0].modifiedNs, 1'700'000'000'000'000'005);
    EXPECT_TRUE(stats[1].isFolder);
    EXPECT_EQ(stats[2].size, 0u);
    EXPECT_EQ(stats[2].modifiedNs, 1'600'000'000'000'000'000);
    // "gone" is never created, so it is not known.
    EXPECT_FALSE(stats[3].known);
    // The link's own size is the length of what it points to, "a.jpg".
    EXPECT_TRUE(stats[4].known);
    EXPECT_FALSE(stats[4].isFolder);
    EXPECT_EQ(stats[4].size, 5u);
}

// Long lists are split between threads, here within folders, whose items
// lie scattered through the list; every item still gets its own stat.
TEST(StatItems, LongListsInThreeFoldersInterleaved) {
    TempFolder temp;
    const char* folders[] = {"x/", "y/", "z/"};
    for (const char* folder : folders) ASSERT_EQ(mkdir((temp / folder).c_str(), 0755), 0);
    std::vector<std::string> paths;
    for (int i = 0; i < 12'500; ++i) {
        // i % 3 sends neighbouring items to different folders, and the size is i % 7: item 10 goes
        // to y/ with 3 bytes.
        paths.push_back(temp / (folders[i % 3] + std::to_string(i)));
        ASSERT_TRUE(WriteFile(paths.back(), std::string(static_cast<size_t>(i % 7), 'z')));
    }
    const std::vector<ItemStat> stats = StatItems(std::vector<std::string_view>(paths.begin(), paths.end()));
    for (int i = 0; i < 12'500; ++i) {
        ASSERT_TRUE(stats[static_cast<size_t>(i)].known) << i;
        ASSERT_EQ(stats[static_cast<size_t>(i)].size, static_cast<std::uint64_t>(i % 7)) << i;
    }
}

}  // namespace
}  // namespace kestrix::platform
