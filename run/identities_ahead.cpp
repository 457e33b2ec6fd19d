#include "run/identities_ahead.h"

#include <algorithm>
#include <string_view>

namespace kestrix::run {

namespace {

// Items read between two looks at the plan: few enough that a change of the
// plan waits for them only briefly.
constexpr std::size_t kBatch = 256;

}  // namespace

IdentitiesAhead::IdentitiesAhead(const std::vector<PlanEntry>& plan) : plan_(plan), found_(plan.size()) {}

IdentitiesAhead::~IdentitiesAhead() { stop(); }

void IdentitiesAhead::start() {
    thread_ = std::thread([this] { read(); });
}

void IdentitiesAhead::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

void IdentitiesAhead::waitFor(std::int64_t end) {
    if (read_.load(std::memory_order_acquire) >= end) return;
    std::unique_lock<std::mutex> lock(mutex_);
    progressed_.wait(lock, [&] { return read_.load(std::memory_order_acquire) >= end; });
}

void IdentitiesAhead::read() {
    std::vector<std::string_view> paths;
    std::vector<platform::ItemIdentity> batch;
    for (std::size_t first = 0; first < plan_.size();) {
        const std::size_t end = std::min(plan_.size(), first + kBatch);
        if (!stopping_.load()) {
            const std::lock_guard<std::mutex> lock(planMutex_);
            paths.clear();
            for (std::size_t i = first; i < end; ++i) paths.emplace_back(plan_[i].current);
            try {
                batch = platform::IdentifyEachItem(paths);
                std::copy(batch.begin(), batch.end(), found_.begin() + static_cast<std::ptrdiff_t>(first));
            } catch (...) {
                // Without identities undo and recovery go by names alone.
            }
        }
        // Stopped, the rest stay unknown, so that nobody waits for them.
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            read_.store(static_cast<std::int64_t>(end), std::memory_order_release);
        }
        progressed_.notify_all();
        first = end;
    }
}

}  // namespace kestrix::run
