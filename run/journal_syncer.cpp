/*
 * Runs the given sync function on a thread of its own, one call at a time, while request() raises
 * the end of what was written and waitFor() blocks until synced_ covers it. One mutex guards all
 * state, and requested_ and synced_ only grow. The first failure is kept in error_ and ends the
 * thread. stop() lets a sync in progress finish, then joins.
 */
#include "run/journal_syncer.h"

#include <cerrno>
#include <utility>

#include <pthread.h>

namespace kestrix::run {

JournalSyncer::JournalSyncer(std::function<bool(int& error)> sync) : sync_(std::move(sync)) {}

JournalSyncer::~JournalSyncer() { stop(); }

void JournalSyncer::start() {
    thread_ = std::thread([this] { run(); });
}

void JournalSyncer::request(std::int64_t end) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // An end at or below one already requested is covered by it, so requested_ never goes
        // down.
        if (end <= requested_) return;
        requested_ = end;
    }
    asked_.notify_one();
}

std::int64_t JournalSyncer::waitFor(std::int64_t end) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Once stopping with nothing left to sync, a waiter returns; for example, with 10 synced,
    // waitFor(20) returns 10.
    done_.wait(lock, [&] { return error_ || synced_ >= end || (stopping_ && synced_ >= requested_); });
    return error_ ? -1 : synced_;
}

int JournalSyncer::error() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void JournalSyncer::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    asked_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void JournalSyncer::run() {
    pthread_setname_np(pthread_self(), "journal-sync");  // as profilers show it
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return stopping_ || requested_ > synced_; });
        if (requested_ <= synced_) break;  // stopping, nothing asked
        // What was written before this moment is what the sync covers.
        const std::int64_t target = requested_;
        lock.unlock();
        int error = 0;
        const bool synced = sync_(error);
        lock.lock();
        if (synced) {
            synced_ = target;
        } else {
            // A failure without an errno still leaves error_ nonzero, since zero means no failure.
            error_ = error ? error : EIO;
        }
        done_.notify_all();
        if (error_) break;
    }
    done_.notify_all();
}

}  // namespace kestrix::run
