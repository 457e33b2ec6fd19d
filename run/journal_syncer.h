#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kestrix::run {

// Syncs a journal on a thread of its own while the renames go on, so that
// the renaming thread waits for a sync only when it reaches entries whose
// records are not yet on disk. Each request names the entries whose records
// were written before it; a sync covers every request made before it began.
class JournalSyncer {
public:
    // `sync` makes what was written durable, false (with errno in its
    // argument) when it could not; it is called on the syncer's thread only.
    explicit JournalSyncer(std::function<bool(int& error)> sync);
    ~JournalSyncer();
    JournalSyncer(const JournalSyncer&) = delete;
    JournalSyncer& operator=(const JournalSyncer&) = delete;

    void start();
    // The records of the entries before `end` are written: to be synced.
    void request(std::int64_t end);
    // Waits until the entries before `end` are synced, or a sync failed
    // (then -1, with its errno in error()).
    std::int64_t waitFor(std::int64_t end);
    int error();
    // Lets a sync that has begun finish, then stops.
    void stop();

private:
    void run();

    std::function<bool(int&)> sync_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::condition_variable done_;
    std::int64_t requested_ = 0;
    std::int64_t synced_ = 0;
    int error_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kestrix::run
