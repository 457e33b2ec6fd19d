#include "run/identities_ahead.h"

#include <algorithm>
#include <string_view>

#include <pthread.h>

namespace kestrix::run {

const platform::ItemIdentity IdentitiesAhead::kUnknown{};

IdentitiesAhead::IdentitiesAhead(const std::vector<PlanEntry>& plan, std::int64_t lead)
    : plan_(plan), lead_(lead), found_((plan.size() + kBatch - 1) / kBatch) {}

IdentitiesAhead::~IdentitiesAhead() { stop(); }

void IdentitiesAhead::start() {
    thread_ = std::thread([this] { read(); });
}

void IdentitiesAhead::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wantedMore_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void IdentitiesAhead::waitFor(std::int64_t end) {
    if (lead_ > 0) {
        const std::int64_t before = wanted_.load();
        if (end > before) {
            wanted_.store(end);
            // The reader stops once it is a lead ahead of what was wanted
            // before; it is woken once it may go on, a batch later.
            const std::int64_t read = read_.load();
            if (read >= before + lead_ && read < end + lead_) {
                const std::lock_guard<std::mutex> lock(mutex_);
                wantedMore_.notify_one();
            }
        }
    }
    if (read_.load(std::memory_order_acquire) >= end) return;
    std::unique_lock<std::mutex> lock(mutex_);
    progressed_.wait(lock, [&] { return read_.load(std::memory_order_acquire) >= end; });
}

void IdentitiesAhead::read() {
    pthread_setname_np(pthread_self(), "identities-ahead");  // as profilers show it
    std::vector<std::string_view> paths;
    for (std::size_t first = 0; first < plan_.size();) {
        if (lead_ > 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            wantedMore_.wait(lock, [&] {
                return stopping_.load() || static_cast<std::int64_t>(first) < wanted_.load() + lead_;
            });
        }
        const std::size_t end = std::min(plan_.size(), first + kBatch);
        if (!stopping_.load()) {
            const std::lock_guard<std::mutex> lock(planMutex_);
            paths.clear();
            for (std::size_t i = first; i < end; ++i) paths.emplace_back(plan_[i].current);
            try {
                found_[first / kBatch] = platform::IdentifyEachItem(paths);
            } catch (...) {
                // Without identities undo and recovery go by names alone.
            }
        }
        // Stopped, the rest stay unknown, so that nobody waits for them.
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            read_.store(static_cast<std::int64_t>(end));
        }
        progressed_.notify_all();
        first = end;
    }
}

}  // namespace kestrix::run
