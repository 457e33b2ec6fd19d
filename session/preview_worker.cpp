/*
 * Works out the proposed names of a whole snapshot of entries on one background thread. submit
 * stores the job under the mutex and raises newest_; loop takes the job, proposes every row,
 * releases the snapshot and hands the result to the done callback on this thread. propose compares
 * newest_ with its job's generation every 4096 rows and gives up once a newer submit or abandon
 * has come, keeping its buffer as spare_. Buffers handed back through dispose are reused, so a
 * result touches no new proposal storage.
 */
#include "session/preview_worker.h"

#include <algorithm>
#include <utility>

#include <pthread.h>

#include "engine/name_transform.h"

namespace kestrix::session {

PreviewWorker::PreviewWorker(Done done) : done_(std::move(done)), thread_([this] { loop(); }) {}

PreviewWorker::~PreviewWorker() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Set outside the lock so that a propose in progress whose generation is not 0 gives up at its
    // next check, letting join return soon.
    newest_ = 0;
    wake_.notify_one();
    thread_.join();
}

void PreviewWorker::submit(std::uint64_t generation, std::shared_ptr<const EntryStore> entries,
                           RenameRules rules) {
    {
        const std::lock_guard lock(mutex_);
        // emplace drops any job still waiting, so only the newest request is worked on.
        job_.emplace(Job{generation, std::move(entries), std::move(rules)});
    }
    newest_ = generation;
    wake_.notify_one();
}

void PreviewWorker::abandon(std::uint64_t generation) { newest_ = generation; }

void PreviewWorker::dispose(EntryStore::Proposals proposals) {
    const std::lock_guard lock(mutex_);
    disposed_.push_back(std::move(proposals));
}

void PreviewWorker::loop() {
    pthread_setname_np(pthread_self(), "preview");  // as profilers show it
    for (;;) {
        std::optional<Job> job;
        std::vector<EntryStore::Proposals> disposed;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || job_.has_value(); });
            if (stop_) return;
            disposed.swap(disposed_);
            job.swap(job_);
        }
        // Only the last buffer handed back is kept; the rest are freed here, outside the lock.
        if (!disposed.empty()) spare_ = std::move(disposed.back());
        disposed.clear();
        std::optional<Result> result = propose(*job);
        // The list changes its entries in place again once nobody holds them.
        job.reset();
        if (result) done_(std::move(*result));
    }
}

std::optional<PreviewWorker::Result> PreviewWorker::propose(const Job& job) {
    const EntryStore& entries = *job.entries;
    const auto count = static_cast<std::int64_t>(entries.size());
    Result result;
    result.generation = job.generation;
    result.proposals = std::move(spare_);
    result.proposals.clear();
    result.proposals.reserve(entries.size());
    // first starts past the end and last at -1, so an unchanged list gives first > last; if rows 5
    // and 9 change, they become 5 and 9.
    result.first = static_cast<int>(entries.size());
    std::string proposed;
    std::string path;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        // Checked at row 0 too, so a job that was already superseded stops before any work.
        if (row % 4096 == 0 && newest_.load() != job.generation) {
            spare_ = std::move(result.proposals);
            return std::nullopt;
        }
        const std::string_view folder = entries.folder(row);
        const std::string_view name = entries.name(row);
        const MissingFact missing = ProposeName(folder, name, static_cast<std::int64_t>(row), count,
                                                job.rules, entries.kind(row), proposed);
        bool same = missing == entries.missing(row);
        if (proposed.find('/') == std::string::npos) {
            result.proposals.appendName(name, proposed, missing);
            same = same && entries.proposesName(row, proposed);
        } else {
            // A '/' in the new name leads into another folder: the proposal is kept as a whole path.
            path.assign(folder).append(proposed);
            result.proposals.append(folder, name, path, missing);
            same = same && entries.proposes(row, path);
        }
        if (same) continue;
        result.first = std::min(result.first, static_cast<int>(row));
        result.last = static_cast<int>(row);
    }
    // A request that became stale during the last rows gives no result and computes no marks.
    if (newest_.load() != job.generation) {
        spare_ = std::move(result.proposals);
        return std::nullopt;
    }
    result.marks = PredictWithoutDisk(entries, result.proposals);
    return result;
}

}  // namespace kestrix::session
