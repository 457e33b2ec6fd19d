#include "run/rename_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

#include <pthread.h>

#include "platform/folder_names.h"
#include "platform/item_identity.h"
#include "platform/state_files.h"
#include "run/journal_store.h"
#include "run/run_history.h"

namespace kestrix::run {

namespace {

// The stretches of identities journaled ahead of a run's renames: the first
// short, each next one as long as all before it, up to a limit.
constexpr std::int64_t kFirstStretch = 256;
constexpr std::int64_t kLongestStretch = 32768;

std::int64_t StretchAfter(std::int64_t journaled) {
    return std::clamp(journaled, kFirstStretch, kLongestStretch);
}

// The identity to keep of an item read before the run and again after it: the
// earlier one where both name the same inode (it tells more, the listing
// after the run gives the number alone), otherwise the later one.
platform::ItemIdentity Later(const platform::ItemIdentity& before, const platform::ItemIdentity& after) {
    if (after.type == platform::ItemIdentity::Type::Unknown) return before;
    if (before.type == after.type && before.inode == after.inode &&
        (before.inodeLasts || (before.mount != 0 && before.mount == after.mount))) {
        return before;
    }
    return after;
}

}  // namespace

RenameRun::RenameRun(std::string journalFolder, int frameMilliseconds)
    : folder_(std::move(journalFolder)), frame_(frameMilliseconds) {}

RenameRun::~RenameRun() { abandon(); }

bool RenameRun::beginListRun(const std::vector<ListEntry>& entries) {
    std::vector<PlanEntry> plan;
    plan.reserve(entries.size());
    for (const ListEntry& entry : entries) plan.push_back(PlanEntry{entry.current, entry.proposed, {}});
    return start(RunKind::Rename, std::move(plan), std::string(), true);
}

bool RenameRun::beginListRun(
    std::size_t count,
    const std::function<void(std::size_t entry, std::string& current, std::string& proposed)>& pathsOf) {
    std::vector<PlanEntry> plan(count);
    for (std::size_t i = 0; i < count; ++i) pathsOf(i, plan[i].current, plan[i].proposed);
    return start(RunKind::Rename, std::move(plan), std::string(), true);
}

bool RenameRun::beginUndoOfLastRun() {
    const std::optional<PastRun> newest = NewestRunToTakeBack(folder_);
    if (!newest) {
        error_ = ENOENT;
        return false;
    }
    return beginUndoOf(newest->runId);
}

bool RenameRun::beginUndoOf(const std::string& runId) {
    const std::string path = FinishedJournalPath(folder_, runId);
    if (!takingBack_.openExisting(path)) {
        error_ = takingBack_.error() == EWOULDBLOCK ? EBUSY : takingBack_.error();
        return false;
    }
    JournalContents contents = ReadJournalFile(path);
    if (contents.error == 0 && !contents.laterVersion &&
        (contents.damaged || !contents.readable || !contents.finished)) {
        // A finished run's journal was whole once: it is damaged now, torn
        // ends included. Set aside, as a damaged journal of an unfinished run
        // is: kept for a look, no longer offered for undo nor listed in the history.
        int ignored = 0;
        platform::RenameFile(path, path + ".damaged", ignored);
        takingBack_.close();
        error_ = EBADMSG;
        return false;
    }
    if (contents.error != 0 || contents.damaged || !contents.readable || !contents.finished ||
        contents.header.kind != RunKind::Rename) {
        error_ = contents.error != 0 ? contents.error : EINVAL;
        takingBack_.close();
        return false;
    }
    std::string undoes = contents.header.runId;
    return begin(RunKind::Undo, UndoPlan(std::move(contents), &undone_), std::move(undoes));
}

bool RenameRun::begin(RunKind kind, std::vector<PlanEntry> plan, std::string undoes) {
    return start(kind, std::move(plan), std::move(undoes), false);
}

bool RenameRun::start(RunKind kind, std::vector<PlanEntry> plan, std::string undoes, bool identify) {
    kind_ = kind;
    undoes_ = std::move(undoes);
    plan_ = std::move(plan);
    planned_ = static_cast<std::int64_t>(plan_.size());
    runId_ = NewRunId();
    platform::RenameSteps* steps = this;
    renamer_ = std::make_unique<platform::Renamer>(runId_, steps);
    if (folder_.empty()) {
        error_ = ENOENT;
        return false;
    }

    // Where each entry's folders are is read while the plan goes to disk,
    // and which item each entry names from then on, ahead of the renames.
    const RunPlanner::Assumes assumes =
        kind == RunKind::Rename ? RunPlanner::Assumes::EarlierStay : RunPlanner::Assumes::EarlierMoved;
    guarded_ = written_ = identify ? 0 : size();
    // A run over the list journals what it reads; a run that takes renames
    // back compares it with the identities its plan came with.
    if (identify || kind != RunKind::Rename) {
        // What a take-back compares is read no more than a moment before its rename.
        constexpr std::int64_t kTakeBackLead = 1024;
        ahead_ = std::make_unique<IdentitiesAhead>(plan_, identify ? 0 : kTakeBackLead);
        if (identify) amended_.assign(plan_.size(), 0);
        ahead_->start();
    }
    std::exception_ptr failure;
    std::thread reader([&] {
        try {
            planner_ = std::make_unique<RunPlanner>(plan_, assumes);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    bool planWritten = false;
    try {
        planWritten =
            writer_.create(UnfinishedJournalPath(folder_, runId_), JournalHeader{kind, runId_, undoes_}) &&
            writer_.writePlan(plan_);
        if (identify) identities_ = std::make_unique<IdentityReader>(plan_);
    } catch (...) {
        reader.join();
        throw;
    }
    reader.join();
    if (failure) std::rethrow_exception(failure);
    // Before the first rename the journal knows its plan and the items of
    // its first entries (of all when the plan came with them).
    const auto firstIdentities = [&] {
        const std::int64_t end = std::min(size(), kFirstStretch);
        ahead_->waitFor(end);
        return journalIdentities(end);
    };
    if (!planWritten || !(identify ? firstIdentities() : writer_.writeIdentities(plan_)) ||
        !writer_.syncPlan()) {
        error_ = broken_ ? broken_ : writer_.error();
        broken_ = 0;
        if (ahead_) ahead_->stop();
        if (writer_.isOpen()) {
            writer_.close();
            int ignored = 0;
            platform::RemoveFile(writer_.path(), ignored);
        }
        return false;
    }
    guarded_ = written_;
    if (identify) {
        syncer_ = std::make_unique<JournalSyncer>([this](int& error) { return writer_.syncWritten(error); });
        syncer_->start();
    }
    if (identities_) identities_->start();
    return true;
}

// The entries of a run over the list are renamed only once the journal knows
// their items, so that recovery and undo rename nothing that took an item's
// place since. Their identities are read ahead and journaled in stretches
// that double up to a limit; each stretch is synced on the syncer's thread
// while the renames of the stretch before it go on, and its first rename
// waits for that sync only should it not be done by then.
void RenameRun::guard(std::int64_t index) {
    if (broken_) return;
    if (index >= guarded_) {
        if (index >= written_) {
            const std::int64_t end = std::min(size(), std::max(index + 1, written_ + StretchAfter(written_)));
            ahead_->waitFor(end);
            if (!journalIdentities(end)) return;
            syncer_->request(written_);
        }
        const std::int64_t synced = syncer_->waitFor(index + 1);
        if (synced <= index) {
            broken_ = syncer_->error() ? syncer_->error() : EIO;
            return;
        }
        guarded_ = synced;
    }
    // Nothing on its way to disk: the next stretch goes, as far as its identities are read.
    if (written_ == guarded_ && written_ < size()) {
        const std::int64_t end = std::min({size(), written_ + StretchAfter(written_), ahead_->readSoFar()});
        if (end < std::min(size(), written_ + kFirstStretch)) return;
        if (journalIdentities(end)) syncer_->request(written_);
    }
}

bool RenameRun::journalIdentities(std::int64_t end) {
    for (std::int64_t i = written_; i < end; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!amended_[at]) plan_[at].identity = ahead_->at(at);
    }
    if (!writer_.writeIdentities(plan_, {{static_cast<size_t>(written_), static_cast<size_t>(end)}})) {
        broken_ = writer_.error();
        return false;
    }
    written_ = end;
    return true;
}

int RenameRun::begin(platform::Intermediate kind, const std::string& path) {
    if (broken_) return broken_;
    if (!writer_.writeStep(true, StepRecord{index_, kind, path})) broken_ = writer_.error();
    return broken_;
}

void RenameRun::end(platform::Intermediate kind, const std::string& path) {
    if (!broken_ && !writer_.writeStep(false, StepRecord{index_, kind, path})) broken_ = writer_.error();
}

std::int64_t RenameRun::entriesToRun(RunListener& listener) const {
    const std::int64_t listed = listener.entryCount();
    return listed >= 0 ? std::min(listed, size()) : size();
}

void RenameRun::launch(RunListener& listener, std::function<void()> ended) {
    endedCall_ = std::move(ended);
    handoff_ = std::make_unique<OutcomeHandoff>();
    toRun_ = entriesToRun(listener);
    if (listener.entriesMayDiffer()) collectChanges(0, listener);
    const bool inStep = frame_.count() == 0;
    frameAsked_ = pauseAsked_ = inStep;
    if (inStep) handoff_->ask(true);
    thread_ = std::thread([this] { renameAll(); });
}

void RenameRun::renameAll() {
    pthread_setname_np(pthread_self(), "rename-run");  // as profilers show it
    try {
        applyChanges();
        std::int64_t index = 0;
        for (; index < toRun_.load(); ++index) {
            if (cancelled_.load()) break;
            if (syncer_) guard(index);
            const bool plansPaths = apply(index, outcome_);
            const OutcomeHandoff::Asked asked = handoff_->asked();
            const bool frameDue = index == toRun_.load() - 1 || asked.frame;
            entryFinished(index, outcome_.outcome == Outcome::Renamed, frameDue || asked.pause);
            const bool planned = plansPaths && outcome_.outcome != Outcome::Failed;
            if (!handoff_->publish(index, outcome_, planned, frameDue, asked.pause)) {
                // Abandoned: the end stays unrecorded, for the next start.
                handoff_->close();
                return;
            }
            if (asked.pause) applyChanges();
            if (frameDue && identities_) identities_->wake();
        }
        const std::int64_t reached = index;
        end_ = finish();
        end_.notReached = toRun_.load() - reached;
        end_.cancelled = cancelled_.load() && end_.notReached > 0;
    } catch (...) {
        failure_ = std::current_exception();
        // Whatever the run did stays in its journal for the next start.
        end_.renamed = renamed_;
        end_.error = EIO;
    }
    handoff_->close();
    if (endedCall_) endedCall_();
}

void RenameRun::cancel() { cancelled_ = true; }

void RenameRun::abandon() {
    if (!thread_.joinable()) return;
    handoff_->stop();
    thread_.join();
}

bool RenameRun::takeOutcomes(RunListener& listener,
                             std::optional<std::chrono::steady_clock::time_point> until) {
    using Clock = std::chrono::steady_clock;
    if (ended_) return true;
    const bool inStep = frame_.count() == 0;
    if (pausePending_) {
        pausePending_ = false;
        toRun_ = entriesToRun(listener);
        if (listener.entriesMayDiffer()) collectChanges(next_, listener);
        frameAsked_ = pauseAsked_ = true;
        handoff_->resume(true);
    }
    for (;;) {
        const std::int64_t in = handoff_->waitFor(next_, inStep || pauseAsked_ ? std::nullopt : until);
        if (in < 0) {
            thread_.join();
            ended_ = true;
            releasePlan();
            if (failure_) std::rethrow_exception(failure_);
            listener.outcomesTaken();
            return true;
        }
        while (next_ < in && !pausePending_) {
            const OutcomeHandoff::Record& record = handoff_->record(next_);
            if (record.planned) {
                const PlanEntry& entry = plan_[static_cast<size_t>(next_)];
                shown_.outcome = record.outcome;
                shown_.from.assign(entry.current);
                shown_.to.assign(entry.proposed);
                shown_.folderMovesSoFar = record.folderMovesSoFar;
            }
            listener.entryDone(next_, record.planned ? shown_ : handoff_->detail(next_));
            ++next_;
            if (record.frameDue) frameAsked_ = false;
            if (!record.paused) continue;
            if (inStep) {
                // The list may change before the next entry begins.
                pausePending_ = true;
            } else {
                toRun_ = entriesToRun(listener);
                if (listener.entriesMayDiffer()) collectChanges(next_, listener);
                frameAsked_ = pauseAsked_ = false;
                handoff_->resume(false);
            }
        }
        if (pausePending_) break;
        if (inStep || pauseAsked_) continue;
        if (listener.entriesMayDiffer() || entriesToRun(listener) != toRun_.load()) {
            // The renames wait while the plan follows the list.
            handoff_->ask(true);
            frameAsked_ = pauseAsked_ = true;
            continue;
        }
        if (!until || Clock::now() >= *until) {
            if (!frameAsked_) {
                handoff_->ask(false);
                frameAsked_ = true;
            }
            break;
        }
    }
    handoff_->taken(next_);
    listener.outcomesTaken();
    return false;
}

// Every outcome is taken: what only the renames needed is given back now,
// so that a run started right after this one's end (an undo) finds its memory.
void RenameRun::releasePlan() {
    ahead_.reset();
    std::vector<PlanEntry>().swap(plan_);
    std::vector<std::int64_t>().swap(undone_);
    std::vector<char>().swap(amended_);
    handoff_.reset();
}

RunEnd RenameRun::execute(RunListener& listener) {
    using Clock = std::chrono::steady_clock;
    launch(listener);
    try {
        while (!takeOutcomes(listener, Clock::now() + frame_)) {
        }
    } catch (...) {
        abandon();
        throw;
    }
    return end_;
}

void RenameRun::entryFinished(std::int64_t index, bool renamed, bool frameDue) {
    if (identities_) identities_->entryDone(index, renamed);
    if (!frameDue) return;
    // The folder held open is looked up by its path again from time to time.
    renamer_->releaseFolder();
    if (!broken_ && !writer_.flush()) broken_ = writer_.error();
}

// The list changed between two takes (the options did): every entry from
// `first` on that differs from the plan is to change the plan. The renaming
// thread waits meanwhile, so the plan holds still.
void RenameRun::collectChanges(std::int64_t first, RunListener& listener) {
    const std::int64_t last = entriesToRun(listener);
    for (std::int64_t index = first; index < last; ++index) {
        const ListEntry* live = listener.entryAt(index);
        const PlanEntry& planEntry = plan_[static_cast<size_t>(index)];
        if (!live || (live->current == planEntry.current && live->proposed == planEntry.proposed)) continue;
        PlanEntry changed = planEntry;
        if (live->current != planEntry.current) {
            changed.current = live->current;
            changed.identity = platform::ItemIdentity{};
        }
        changed.proposed = live->proposed;
        changes_.emplace_back(index, std::move(changed));
    }
    listener.listFollowed();
}

void RenameRun::applyChanges() {
    if (changes_.empty()) return;
    std::unique_lock<std::mutex> lock;
    if (ahead_) lock = std::unique_lock<std::mutex>(ahead_->planLock());
    for (auto& [index, entry] : changes_) {
        PlanEntry& planEntry = plan_[static_cast<size_t>(index)];
        if (entry.current != planEntry.current) {
            entry.identity = platform::IdentifyItem(entry.current).value_or(platform::ItemIdentity{});
            // The identity read ahead is of the item at the former path.
            if (ahead_) amended_[static_cast<size_t>(index)] = 1;
        }
        planEntry = entry;
    }
    if (!broken_ && !writer_.writeAmendments(changes_)) broken_ = writer_.error();
    changes_.clear();
}

bool RenameRun::apply(std::int64_t index, EntryOutcome& outcome) {
    index_ = index;
    const PlanEntry& entry = plan_[static_cast<size_t>(index)];
    planner_->decide(entry.current, entry.proposed, decision_);
    const bool repointed = decision_.from != entry.current || decision_.to != entry.proposed;
    outcome.outcome = Outcome::Unchanged;
    outcome.from.assign(decision_.from);
    outcome.to.assign(decision_.to);
    outcome.failure.kind = RunFailure::Kind::None;
    outcome.failure.error = 0;
    outcome.failure.name = {};
    outcome.failure.leftAt.clear();
    outcome.folderMovesSoFar = planner_->moves().size();
    if (decision_.unchanged()) return !repointed;

    int error = 0;
    RunFailure& failure = outcome.failure;
    if (!decision_.refused.empty()) {
        error = EINVAL;
        failure.kind = RunFailure::Kind::RefusedName;
        failure.name = decision_.refused;
    } else if (broken_) {
        error = broken_;
        failure.kind = RunFailure::Kind::JournalBroken;
    } else if (kind_ != RunKind::Rename && replacedSince(index, entry)) {
        // Someone else renamed the item since and put another one here.
        error = EEXIST;
        failure.kind = RunFailure::Kind::ReplacedSince;
    } else {
        platform::RenameResult result = renamer_->rename(decision_.from, decision_.to, index);
        if (result.ok) {
            outcome.outcome = Outcome::Renamed;
            if (renamed_++ == 0) firstRenamed_ = kind_ == RunKind::Undo ? decision_.to : decision_.from;
        } else {
            error = result.error != 0 ? result.error : EIO;
            // The system says only "not permitted"; the prediction says why, and so does the run.
            failure.kind = error == EPERM && platform::ItemLocked(decision_.from) ? RunFailure::Kind::Locked
                                                                                  : RunFailure::Kind::System;
            failure.leftAt = std::move(result.leftAt);
            if (!failure.leftAt.empty()) leftAt_.push_back(failure.leftAt);
        }
    }
    if (outcome.outcome != Outcome::Renamed) {
        outcome.outcome = Outcome::Failed;
        failure.error = error;
    }
    if (failure.leftAt.empty()) {
        planner_->settle(decision_, outcome.outcome == Outcome::Renamed);
    } else {
        planner_->settleAt(decision_, failure.leftAt);
    }
    outcome.folderMovesSoFar = planner_->moves().size();

    if (!broken_) {
        writer_.addOutcome(index, outcome.outcome, error, repointed ? std::string_view(decision_.from) : "",
                           repointed ? std::string_view(decision_.to) : "");
    }
    return !repointed;
}

bool RenameRun::replacedSince(std::int64_t index, const PlanEntry& entry) {
    ahead_->waitFor(index + 1);
    if (entry.identity.type == platform::ItemIdentity::Type::Unknown) return false;
    // The item read ahead at the plan's path is the one the plan names: it
    // is taken as still there. Anything else (nothing there yet, an earlier
    // entry's folder still to be moved back, another item) is asked about now.
    if (decision_.from == entry.current) {
        const platform::ItemIdentity& seen = ahead_->at(static_cast<size_t>(index));
        if (seen.type != platform::ItemIdentity::Type::Unknown && platform::SameItem(entry.identity, seen)) {
            return false;
        }
    }
    const std::optional<platform::ItemIdentity> now = identifier_.identify(decision_.from);
    return now && !platform::SameItem(entry.identity, *now);
}

RunEnd RenameRun::finish() {
    RunEnd end;
    end.renamed = renamed_;
    end.leftAt = leftAt_;
    if (!writer_.isOpen()) {
        end.error = error_ ? error_ : EBADF;
        return end;
    }
    if (ahead_) ahead_->stop();
    if (syncer_) syncer_->stop();
    if (identities_) {
        // Entries a stopped run never reached were not renamed: undo needs no identity of theirs.
        const std::int64_t reached = index_ + 1;
        std::vector<platform::ItemIdentity> identities = identities_->finish(cancelled_.load());
        // Only the identities that differ from those journaled before the renames are journaled again.
        std::vector<std::pair<std::size_t, std::size_t>> changed;
        for (size_t i = 0; i < plan_.size() && static_cast<std::int64_t>(i) < reached; ++i) {
            // An item whose folder the run renamed under the reader is asked about where it is now.
            if (identities[i].type == platform::ItemIdentity::Type::Unknown && !planner_->moves().empty()) {
                const std::string& where = identities_->renamed(i) ? plan_[i].proposed : plan_[i].current;
                identities[i] = platform::IdentifyItem(planner_->moves().repoint(where))
                                    .value_or(platform::ItemIdentity{});
            }
            platform::ItemIdentity later = Later(plan_[i].identity, identities[i]);
            if (later == plan_[i].identity) continue;
            plan_[i].identity = later;
            if (!changed.empty() && changed.back().second == i) {
                ++changed.back().second;
            } else {
                changed.emplace_back(i, i + 1);
            }
        }
        identities_.reset();
        if (!broken_ && renamed_ > 0 && !changed.empty() && !writer_.writeIdentities(plan_, changed))
            broken_ = writer_.error();
    }
    int ignored = 0;
    if (renamed_ == 0 && leftAt_.empty()) {
        // Nothing to take back: the run leaves no journal.
        writer_.close();
        platform::RemoveFile(writer_.path(), ignored);
        return end;
    }
    if (broken_ || !leftAt_.empty() || !writer_.finish(SummaryOfRun(renamed_, firstRenamed_))) {
        // Unfinished: the next start settles what this run could not.
        end.error = broken_ ? broken_ : (leftAt_.empty() ? writer_.error() : 0);
        if (!broken_) writer_.flush();
        writer_.close();
        return end;
    }
    if (kind_ == RunKind::Settle) {
        // Settling leaves the journal of the run it settled, which goes on.
        writer_.close();
        platform::RemoveFile(writer_.path(), ignored);
        return end;
    }
    // An undo is not offered for undo again, nor is the run it took back.
    if (kind_ == RunKind::Undo) MarkTakenBack(folder_, undoes_);
    // Renamed while still locked, so that no start finds it unlocked and unfinished in between.
    const bool kept = writer_.renameTo(FinishedJournalPath(folder_, runId_));
    if (!kept) end.error = writer_.error();
    writer_.close();
    if (kept) TrimHistory(folder_);
    return end;
}

bool UndoAvailable(const std::string& journalFolder) {
    return NewestRunToTakeBack(journalFolder).has_value();
}

std::vector<RenamedEntry> RenamedEntries(const JournalContents& contents) {
    std::vector<RenamedEntry> renamed;
    for (size_t i = 0; i < contents.outcomes.size() && i < contents.plan.size(); ++i) {
        const auto& record = contents.outcomes[i];
        if (!record || record->outcome != Outcome::Renamed) continue;
        const PlanEntry& entry = contents.plan[i];
        const bool repointed = !record->from.empty() || !record->to.empty();
        renamed.push_back(RenamedEntry{static_cast<std::int64_t>(i), repointed ? record->from : entry.current,
                                       repointed ? record->to : entry.proposed});
    }
    return renamed;
}

std::vector<PlanEntry> UndoPlan(JournalContents&& finished, std::vector<std::int64_t>* undone) {
    // Made in the finished plan's own room: a long plan is not copied.
    std::vector<PlanEntry> plan = std::move(finished.plan);
    const std::size_t count = std::min(finished.outcomes.size(), plan.size());
    if (undone) {
        undone->clear();
        undone->reserve(count);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto& record = finished.outcomes[i];
        if (!record || record->outcome != Outcome::Renamed) continue;
        PlanEntry& entry = plan[i];
        const bool repointed = !record->from.empty() || !record->to.empty();
        PlanEntry& back = plan[kept++];
        std::string from = repointed ? std::move(record->to) : std::move(entry.proposed);
        std::string to = repointed ? std::move(record->from) : std::move(entry.current);
        back.current = std::move(from);
        back.proposed = std::move(to);
        back.identity = entry.identity;
        if (undone) undone->push_back(static_cast<std::int64_t>(i));
    }
    plan.resize(kept);
    std::reverse(plan.begin(), plan.end());
    if (undone) std::reverse(undone->begin(), undone->end());
    return plan;
}

}  // namespace kestrix::run
