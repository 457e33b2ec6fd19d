#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/list_entry.h"
#include "platform/name_rules.h"
#include "session/entry_store.h"

namespace kestrix::session {

// Why the rename of an entry will not be done when the list is applied now.
enum class Conflict : std::uint8_t {
    None,
    SameName,       // an earlier entry of the list takes the same name first
    TakenOutside,   // an item that is not on the list has the name
    TakenByListed,  // an item of the list has the name and has not given it up by then
    Refused,        // the new name is refused before the disk is touched (the name fault says why)
    Missing,        // the item no longer exists
    ListedTwice,    // the item is listed earlier too, and has been renamed by then
    FolderError,    // its folder cannot be read or changed; the errno says why
    LacksFact,      // the rules need a fact the item lacks (ListEntry::missing), so it keeps its name
    Locked,         // the item is immutable or append-only (chattr +i, +a)
    ReachedTwice,   // an earlier entry reaches the same item through another path (a linked folder)
    LinkBroken,     // the path leads through a link to a folder an earlier entry renames
};

struct ConflictMark {
    ConflictMark() = default;
    ConflictMark(Conflict conflict, int error = 0) : conflict(conflict), error(error) {}
    ConflictMark(Conflict conflict, platform::NameFault name) : conflict(conflict), name(name) {}

    Conflict conflict = Conflict::None;
    platform::NameFault name;  // what is wrong with the new name of a Refused one
    int error = 0;             // the errno of a FolderError
    bool failing() const { return conflict != Conflict::None; }
    friend bool operator==(const ConflictMark&, const ConflictMark&) = default;
};

// Why an immutable or append-only item keeps its name, alike in the marks and in a run's report.
inline constexpr const char* kLockedItemReason = "element jest oznaczony jako niezmienny (chattr +i lub +a)";

// Why the rename of `entry` will not be done, in the user's words; empty when it will.
std::string ConflictReason(const ConflictMark& mark, const ListEntry& entry);

// The conflicts that show without the disk: entries that lack a fact the
// rules need, refused names, and a later entry that proposes the path an
// earlier one proposes.
std::vector<ConflictMark> PredictWithoutDisk(const std::vector<ListEntry>& entries);
// The same of the entries of a list, and as if they proposed `proposals` instead.
std::vector<ConflictMark> PredictWithoutDisk(const EntryStore& entries);
std::vector<ConflictMark> PredictWithoutDisk(const EntryStore& entries,
                                             const EntryStore::Proposals& proposals);

// Every conflict of a run over `entries` started now: the run is played in
// list order with the decisions the run takes (folder renames re-pointing
// later entries, refused names, never replacing) against one listing of every
// folder the list touches, where a folder that holds letter case as one name
// holds names equal but for case as one. Nothing is made on disk. Stops early
// (nullopt) once `cancelled` says so. With a `cache`, a folder it kept from an
// earlier prediction is not read again unless it changed since.
class FolderCache;
std::optional<std::vector<ConflictMark>> PredictRun(const std::vector<ListEntry>& entries,
                                                    const std::function<bool()>& cancelled = {},
                                                    FolderCache* cache = nullptr);
std::optional<std::vector<ConflictMark>> PredictRun(const EntryStore& entries,
                                                    const std::function<bool()>& cancelled = {},
                                                    FolderCache* cache = nullptr);

// What predictions of one list keep for the next: the listings of its
// folders, and while the entries' current paths stay as they were (only
// proposals changed, EntryStore::layout), where each entry's item stands in
// them, so that the next prediction plays only the turns again. Used by one
// thread at a time.
class PredictionMemory {
public:
    PredictionMemory();
    ~PredictionMemory();
    PredictionMemory(const PredictionMemory&) = delete;
    PredictionMemory& operator=(const PredictionMemory&) = delete;

    // How many folders have been read so far.
    std::uint64_t reads() const;

private:
    friend std::optional<std::vector<ConflictMark>> PredictRun(const EntryStore&,
                                                               const std::function<bool()>&,
                                                               PredictionMemory&);
    struct KeptPlay;

    std::unique_ptr<FolderCache> folders_;
    std::unique_ptr<KeptPlay> kept_;
};

// PredictRun of `entries` with what `memory` kept of the predictions before.
std::optional<std::vector<ConflictMark>> PredictRun(const EntryStore& entries,
                                                    const std::function<bool()>& cancelled,
                                                    PredictionMemory& memory);

}  // namespace kestrix::session
