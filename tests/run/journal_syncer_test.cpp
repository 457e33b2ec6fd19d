// The syncer of a run's journal: a wait returns once a sync that began after
// the request has ended, a request made during a sync needs another one, and
// a failed sync is told to whoever waits.
#include "run/journal_syncer.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

namespace kestrix::run {
namespace {

TEST(JournalSyncerTest, ARequestMadeDuringASyncWaitsForTheNextOne) {
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    bool firstMayEnd = false;
    JournalSyncer syncer([&](int&) {
        std::unique_lock<std::mutex> lock(mutex);
        ++begun;
        changed.notify_all();
        changed.wait(lock, [&] { return firstMayEnd; });
        return true;
    });
    syncer.start();
    syncer.request(256);
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return begun == 1; });
    }
    // Written while the first sync goes on: that sync may not cover it.
    syncer.request(512);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        firstMayEnd = true;
    }
    changed.notify_all();
    EXPECT_GE(syncer.waitFor(256), 256);
    EXPECT_EQ(syncer.waitFor(512), 512);
    syncer.stop();
    EXPECT_EQ(begun, 2);
}

TEST(JournalSyncerTest, AFailedSyncIsToldToWhoeverWaits) {
    JournalSyncer syncer([](int& error) {
        error = ENOSPC;
        return false;
    });
    syncer.start();
    syncer.request(256);
    EXPECT_EQ(syncer.waitFor(256), -1);
    EXPECT_EQ(syncer.error(), ENOSPC);
    EXPECT_EQ(syncer.waitFor(1), -1);
}

}  // namespace
}  // namespace kestrix::run
