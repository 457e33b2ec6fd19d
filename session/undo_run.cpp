/*
 * Keeps an entry list in step with an undo run, as the run's listener. The constructor watches the
 * list for moved rows, and begin sizes followed_ before the run starts. entryDone, called per
 * entry, records each restored rename in restored_ and collects failures. Where the row still
 * names the restored item, it replaces that entry at once and queues the row in unshown_.
 * outcomesTaken hands queued rows to the view and marks the rules for renewal; end does the same,
 * announces the followed rows and repoints the rest of the list against every restored move.
 */
#include "session/undo_run.h"

#include <string>
#include <utility>

#include "engine/name_transform.h"

namespace kestrix::session {

UndoRun::UndoRun(EntryList& list, run::RenameRun& run, Hooks hooks)
    : list_(list),
      run_(run),
      hooks_(std::move(hooks)),
      progress_(run.size()),
      failures_(RenameFailures::Of::UndoneRenames) {
    // The lambda writes into this object, which is why the destructor cuts these connections: a
    // later row move would otherwise write into freed memory.
    watches_ = WatchRowsMoving(list_, [this] { rowsMoved_ = true; });
}

UndoRun::~UndoRun() {
    for (const QMetaObject::Connection& watch : watches_) QObject::disconnect(watch);
}

void UndoRun::begin() {
    hooks_.progressed(0);
    // One slot per row, sized now: rowNaming refuses rows beyond it, so rows added after begin
    // never follow their item.
    followed_.assign(static_cast<std::size_t>(list_.count()), kNotFollowed);
}

void UndoRun::outcomesTaken() {
    showFollowed();
    // Options may have changed while outcomes were taken, so the next followed entry asks
    // hooks_.rules() again.
    rulesStale_ = true;
}

int UndoRun::rowNaming(std::int64_t index, std::string_view from) const {
    const std::int64_t row = run_.undoneEntry(index);
    if (rowsMoved_ || row < 0 || row >= list_.count() || static_cast<std::size_t>(row) >= followed_.size())
        return -1;
    const EntryStore& store = list_.store();
    const std::string_view folder = store.folder(static_cast<std::size_t>(row));
    const std::string_view name = store.name(static_cast<std::size_t>(row));
    // Compares without joining: from "/f/a.jpg" against folder "/f/" and name "a.jpg" gives 8 == 3
    // + 5, and both halves match.
    const bool names = from.size() == folder.size() + name.size() &&
                       from.substr(0, folder.size()) == folder && from.substr(folder.size()) == name;
    return names ? static_cast<int>(row) : -1;
}

void UndoRun::entryDone(std::int64_t index, const run::EntryOutcome& outcome) {
    if (outcome.outcome == run::Outcome::Renamed) {
        restored_.record(outcome.from, outcome.to);
        const int row = rowNaming(index, outcome.from);
        if (row >= 0) {
            if (rulesStale_) {
                rulesStale_ = false;
                rules_ = hooks_.rules();
            }
            const ItemKind kind = list_.store().kind(static_cast<std::size_t>(row));
            list_.replaceQuietly(row, rules_ ? TransformPath(outcome.to, row, list_.count(), *rules_, kind)
                                             : ListEntry{outcome.to, outcome.to, kind});
            // Counts this restore too: if three items have been restored by now it stores 3, and
            // end then applies only the restores after the third to this entry.
            followed_[static_cast<std::size_t>(row)] = restored_.size();
            unshown_.add(row);
        }
    } else if (outcome.outcome == run::Outcome::Failed) {
        failures_.add(outcome);
    }
    if (progress_.advance()) hooks_.progressed(progress_.percent());
}

void UndoRun::showFollowed() { unshown_.tell(hooks_.reloadedQuietly); }

void UndoRun::end(const std::optional<RenameRules>& rules) {
    // Quietly replaced rows reach the view before any row is announced.
    showFollowed();
    if (rowsMoved_) {
        // The rows followed so far moved with their entries: all are told.
        list_.announceRows([](int) { return true; });
        followed_.clear();
    } else {
        list_.announceRows([this](int row) {
            return static_cast<std::size_t>(row) < followed_.size() &&
                   followed_[static_cast<std::size_t>(row)] != kNotFollowed;
        });
    }
    if (restored_.empty()) return;
    const std::int64_t count = list_.count();
    // Entries come folder by folder: whether a restored folder holds theirs
    // is asked once per folder.
    std::string lastFolder;
    bool asked = false;
    bool folderMoved = true;
    std::string path;
    const auto followedSince = [this](int row) {
        return static_cast<std::size_t>(row) < followed_.size() ? followed_[static_cast<std::size_t>(row)]
                                                                : kNotFollowed;
    };
    const auto touched = [&](int row, std::string_view folder, std::string_view name) {
        if (!asked || folder != lastFolder) {
            asked = true;
            lastFolder.assign(folder);
            folderMoved = restored_.movesAFolderOf(lastFolder);
        }
        if (folderMoved) return true;
        // An entry that followed its item is right unless a folder of it moved later.
        if (followedSince(row) != kNotFollowed) return false;
        path.assign(folder);
        path += name;
        return restored_.movesItem(path);
    };
    list_.rebuildWhere(touched, [&](int row, ListEntry& entry) {
        // folderMoved is the value touched left for this row. A followed entry is repointed only
        // by the restores after its own (from index since); any other entry is repointed by all of
        // them, from 0.
        const std::size_t since = followedSince(row);
        std::string current = folderMoved
                                  ? restored_.repoint(entry.current, since == kNotFollowed ? 0 : since, true)
                                  : restored_.repointItem(entry.current);
        // Unchanged path: the entry is kept and reported as not rebuilt.
        if (current == entry.current) return false;
        entry = rules ? TransformPath(current, row, count, *rules, entry.kind)
                      : ListEntry{current, current, entry.kind};
        return true;
    });
}

}  // namespace kestrix::session
