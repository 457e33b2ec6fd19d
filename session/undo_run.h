#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QMetaObject>

#include "engine/rename_rules.h"
#include "engine/repoint.h"
#include "run/rename_run.h"
#include "session/entry_list.h"
#include "session/rename_failures.h"
#include "session/run_progress.h"

namespace kestrix::session {

// The undo's side of a run: what was restored, and what could not be. The
// list follows as the undo goes: an entry that still names the item the run
// taken back renamed (as it does when the list was reloaded after that run)
// names its old path again as soon as the item has it; the rest of the list
// is looked through once the undo has ended.
class UndoRun : public run::RunListener {
public:
    struct Hooks {
        // How far the run has come, in whole percent: 0 first, then whenever it changes.
        std::function<void(int percent)> progressed;
        // Entries replaced since the last call without the list signalling them.
        std::function<void(const RowRanges& rows)> reloadedQuietly;
        // The rules entries are proposed anew with, as the options stand now.
        std::function<std::optional<RenameRules>()> rules;
    };

    UndoRun(EntryList& list, run::RenameRun& run, Hooks hooks);
    ~UndoRun() override;
    UndoRun(const UndoRun&) = delete;
    UndoRun& operator=(const UndoRun&) = delete;

    // Before the run is launched.
    void begin();
    // Once the run has ended: every entry that names a restored item, or one
    // inside a restored folder, names its old path again and proposes anew
    // with `rules` (its own path, without rules).
    void end(const std::optional<RenameRules>& rules);

    // Every restored item, in the order it was restored: from its new path to its old one.
    const FolderMoves& restored() const { return restored_; }
    const RenameFailures& failures() const { return failures_; }

    void entryDone(std::int64_t index, const run::EntryOutcome& outcome) override;
    void outcomesTaken() override;

private:
    // The row of the entry that the run taken back renamed as its entry
    // `index`, while it still names the item at `from` (and so can follow
    // the item now); -1 otherwise.
    int rowNaming(std::int64_t index, std::string_view from) const;
    void showFollowed();

    EntryList& list_;
    run::RenameRun& run_;
    Hooks hooks_;
    RunProgress progress_;
    FolderMoves restored_;
    RenameFailures failures_;
    std::optional<RenameRules> rules_;
    // Events have been processed since the rules were last made.
    bool rulesStale_ = true;
    // The list's rows moved since the undo began: no entry follows any more.
    bool rowsMoved_ = false;
    std::vector<QMetaObject::Connection> watches_;
    // For each entry that followed its item, how many items had been restored
    // by then (its own included); a folder restored later moves it still.
    static constexpr std::size_t kNotFollowed = static_cast<std::size_t>(-1);
    std::vector<std::size_t> followed_;
    // Rows followed since the view was last told, as ranges.
    QuietRows unshown_;
};

}  // namespace kestrix::session
