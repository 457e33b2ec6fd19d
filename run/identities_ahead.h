#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/item_identity.h"
#include "run/journal_format.h"

namespace kestrix::run {

// Reads the identities of a plan's items in list order on a thread of its
// own, ahead of the renames, so that the first rename waits for the first
// few items only and the rest are read while the renames go on.
class IdentitiesAhead {
public:
    // With a `lead`, the reader keeps at most about that many entries ahead
    // of those waited for, so that what it read is fresh when they are used.
    explicit IdentitiesAhead(const std::vector<PlanEntry>& plan, std::int64_t lead = 0);
    ~IdentitiesAhead();
    IdentitiesAhead(const IdentitiesAhead&) = delete;
    IdentitiesAhead& operator=(const IdentitiesAhead&) = delete;

    void start();
    // Waits until the identities of the entries before `end` are read.
    void waitFor(std::int64_t end);
    // How many entries are read so far (at() may be asked about each of them).
    std::int64_t readSoFar() const { return read_.load(std::memory_order_acquire); }
    // The identity read of entry `index`, once waitFor() has passed it.
    const platform::ItemIdentity& at(std::size_t index) const {
        const std::vector<platform::ItemIdentity>& batch = found_[index / kBatch];
        return batch.empty() ? kUnknown : batch[index % kBatch];
    }
    // Held while the plan's paths change: the reader reads them meanwhile.
    std::mutex& planLock() { return planMutex_; }
    // Stops reading and waits for the thread.
    void stop();

private:
    void read();

    // Items read between two looks at the plan: few enough that a change of the
    // plan waits for them only briefly.
    static constexpr std::size_t kBatch = 256;
    static const platform::ItemIdentity kUnknown;

    const std::vector<PlanEntry>& plan_;
    const std::int64_t lead_;
    // The identities read, a batch each, made by the reader as it goes: a
    // long plan's start does not wait for room for all of them.
    std::vector<std::vector<platform::ItemIdentity>> found_;
    std::atomic<std::int64_t> read_{0};
    // The end of the entries waited for so far (with a lead).
    std::atomic<std::int64_t> wanted_{0};
    std::atomic<bool> stopping_{false};
    std::mutex planMutex_;
    std::mutex mutex_;
    std::condition_variable progressed_;
    std::condition_variable wantedMore_;
    std::thread thread_;
};

}  // namespace kestrix::run
