// The preview's worker proposes a whole list as the list itself would: a new
// name stays in its folder, and one with a '/' in it leads into another.
#include "session/preview_worker.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace kestrix::session::testing {
namespace {

TEST(PreviewWorkerTest, ProposesEachEntryAsTheListWouldWithOrWithoutASlash) {
    struct Case {
        const char* inserted;
        // Of the entry "/d/a.txt", renamed by inserting at the end of the name.
        const char* proposedFolder;
        const char* proposedName;
        const char* proposed;
    };
    const Case cases[] = {
        {"", "/d/", "a.txt", "/d/a.txt"},
        {"x", "/d/", "ax.txt", "/d/ax.txt"},
        {"x/y", "/d/ax/", "y.txt", "/d/ax/y.txt"},
        {"x/", "/d/ax/", ".txt", "/d/ax/.txt"},
    };
    auto entries = std::make_shared<EntryStore>();
    entries->append(ListEntry{"/d/a.txt", "/d/a.txt"});
    entries->append(ListEntry{"/d/b", "/d/b"});

    std::mutex mutex;
    std::condition_variable done;
    std::optional<PreviewWorker::Result> result;
    PreviewWorker worker([&](PreviewWorker::Result finished) {
        const std::lock_guard lock(mutex);
        result = std::move(finished);
        done.notify_one();
    });
    std::uint64_t generation = 0;
    for (const Case& c : cases) {
        RenameOptions options;
        options.InsertEnabled = true;
        options.InsertMode = PlaceMode::AtEnd;
        options.Scope = 1;  // the extension stays
        options.InsertText = c.inserted;
        {
            const std::lock_guard lock(mutex);
            result.reset();
        }
        worker.submit(++generation, entries, RenameRules::From(options).value());
        std::unique_lock lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return result.has_value(); }));
        EntryStore proposed(*entries);
        proposed.adopt(std::move(result->proposals));
        EXPECT_EQ(proposed.proposedFolder(0), c.proposedFolder) << c.inserted;
        EXPECT_EQ(proposed.proposedName(0), c.proposedName) << c.inserted;
        EXPECT_EQ(proposed.proposed(0), c.proposed) << c.inserted;
        EXPECT_EQ(proposed.unchanged(0), std::string_view(c.inserted).empty()) << c.inserted;
        EXPECT_EQ(proposed.proposed(1), std::string("/d/b") + c.inserted) << c.inserted;
    }
}

}  // namespace
}  // namespace kestrix::session::testing
