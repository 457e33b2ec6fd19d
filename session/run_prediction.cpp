#include "session/run_prediction.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/name_transform.h"
#include "engine/repoint.h"
#include "platform/error_text.h"
#include "platform/folder_names.h"
#include "platform/folders.h"
#include "platform/path_limits.h"
#include "run/run_planner.h"
#include "session/entry_store.h"
#include "session/folder_cache.h"

namespace kestrix::session {

namespace {

// Who holds a name of a folder at the current point of the run.
enum class Holder : std::uint8_t {
    Outside,   // an item that is not on the list
    Listed,    // the item of an entry, where it was when the run began
    Arrived,   // an item an earlier entry of the run renamed to it
    Departed,  // nobody: an entry of the run renamed its item away
};

// The names of a folder that were not listed, by key. Keys are views of
// strings that outlive the play (the entries, keys made for the folder), so
// that a name costs no allocation; a name is never removed, only marked
// departed.
class NameTable {
public:
    // `hash` is PathHash's of `key`.
    Holder* find(std::string_view key, size_t hash) {
        if (slots_.empty()) return nullptr;
        const std::uint8_t tag = TagOf(hash);
        for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.epoch != epoch_) return nullptr;
            if (slot.tag == tag && slot.key() == key) return &slot.holder;
        }
    }

    void set(std::string_view key, size_t hash, Holder holder) {
        if (Holder* held = find(key, hash)) {
            *held = holder;
            return;
        }
        add(key, hash, holder);
    }

    // A name the table does not hold.
    void add(std::string_view key, size_t hash, Holder holder) {
        if ((used_ + 1) * 2 > slots_.size()) rehash(std::max<size_t>(16, slots_.size() * 2));
        insert(key, hash, holder);
    }

    // Brings the slots into the processor's cache (see WarmBytes).
    void warm() const { WarmBytes(slots_.data(), slots_.size() * sizeof(Slot)); }

    // Forgets every name, keeping the room: the slots of an older epoch are free.
    void clear() {
        used_ = 0;
        if (++epoch_ != 0) return;
        std::fill(slots_.begin(), slots_.end(), Slot{});
        epoch_ = 1;
    }

private:
    // 16 bytes, so that a folder's table stays small in the cache and in a
    // kept play: the key's bytes, and 8 bits of its hash that spare most
    // comparisons of keys of another name.
    struct Slot {
        const char* data = nullptr;
        std::uint32_t size = 0;
        std::uint16_t epoch = 0;  // the slot is used when it is the table's
        Holder holder = Holder::Outside;
        std::uint8_t tag = 0;
        std::string_view key() const { return {data, size}; }
    };

    static_assert(sizeof(Slot) == 16);

    static std::uint8_t TagOf(size_t hash) { return static_cast<std::uint8_t>(hash >> 56); }

    void insert(std::string_view key, size_t hash, Holder holder) {
        size_t i = hash & (slots_.size() - 1);
        while (slots_[i].epoch == epoch_) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = Slot{key.data(), static_cast<std::uint32_t>(key.size()), epoch_, holder, TagOf(hash)};
        ++used_;
    }

    void rehash(size_t capacity) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        used_ = 0;
        const std::uint16_t epoch = epoch_;
        epoch_ = 1;
        for (const Slot& slot : old)
            if (slot.epoch == epoch) insert(slot.key(), PathHash{}(slot.key()), slot.holder);
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    std::uint16_t epoch_ = 1;
};

// One folder as the run would find it at the current point of the run: the
// names it held before the run (its listing, which earlier plays may share)
// with who holds each now, and the names that arrived since.
struct FolderState {
    std::string path;  // as it was read
    std::shared_ptr<const FolderListing> listing;
    int writeError = 0;
    std::vector<Holder> held;             // by the listing's slot
    std::vector<Holder> start;            // the same before the first entry's turn
    NameTable arrived;                    // names the folder did not hold
    std::deque<std::string> keys;         // letter case keys made for a folder that folds case
    std::vector<std::string_view> avoid;  // while unread: the names its entries are to get
    // The names of its items that hold folders of the list's entries: only
    // their renames move other entries.
    std::unordered_set<std::string, PathHash, std::equal_to<>> holding;
    std::optional<platform::NameRules> rules;  // as the planner read them, once asked
    bool aliased = false;                      // reached by more than one path (through a link)
    bool broken = false;  // a path through a link that an earlier rename broke (no listing)

    void attach(std::shared_ptr<const FolderListing> read) {
        listing = std::move(read);
        if (listing->readError() != 0) return;
        writeError = platform::FolderWritable(path.empty() ? std::string(".") : path);
        held.assign(listing->slotCount(), Holder::Outside);
        start = held;
    }

    // Back to where the folder stood before the first entry's turn.
    void restart() {
        held = start;
        arrived.clear();
        keys.clear();
    }

    int readError() const { return listing->readError(); }

    // Ahead of the turns of the folder's entries, one after the other.
    void warm() const {
        listing->warm();
        arrived.warm();
        WarmBytes(held.data(), held.size() * sizeof(Holder));
    }

    // `name` lives as long as the play.
    std::string_view key(std::string_view name) {
        if (!listing->folds()) return name;
        return keys.emplace_back(platform::LetterCaseKey(std::string(name)));
    }

    Holder* find(std::string_view key) { return find(key, PathHash{}(key)); }

    // The listing's slot of a name found in it, or kNone for a name that arrived since.
    std::uint32_t slotOf(const Holder* holder) const {
        if (held.empty() || holder < held.data() || holder >= held.data() + held.size())
            return FolderListing::kNone;
        return static_cast<std::uint32_t>(holder - held.data());
    }

    void set(std::string_view key, Holder holder) { set(key, PathHash{}(key), holder); }

    // `hash` is PathHash's of `key`.
    void set(std::string_view key, size_t hash, Holder holder) {
        if (Holder* found = find(key, hash)) {
            *found = holder;
        } else {
            arrived.set(key, hash, holder);
        }
    }

    Holder* find(std::string_view key, size_t hash) {
        const std::uint32_t slot = listing->find(key, hash);
        return slot != FolderListing::kNone ? &held[slot] : arrived.find(key, hash);
    }
};

// The mark of a rename whose folder could not be read (`error`).
ConflictMark Unreadable(int error) {
    return error == ENOENT ? ConflictMark{Conflict::Missing} : ConflictMark{Conflict::FolderError, error};
}

// The mark of a rename onto a name `holder` holds.
ConflictMark TakenBy(Holder holder) {
    switch (holder) {
        case Holder::Outside:
            return {Conflict::TakenOutside};
        case Holder::Listed:
            return {Conflict::TakenByListed};
        default:
            return {Conflict::SameName};
    }
}

// The entries of a list as a play reads them: views that outlive the play,
// and the whole paths written into buffers.
class ListedEntries {
public:
    // Its folders have no indexes: each is found by its path, and every entry played the planner's way.
    static constexpr bool kIndexed = false;

    explicit ListedEntries(const std::vector<ListEntry>& entries) : entries_(&entries) {}
    std::size_t size() const { return entries_->size(); }
    std::string_view folder(std::size_t i) const { return FolderPart(at(i).current); }
    std::string_view name(std::size_t i) const { return NamePart(at(i).current); }
    std::string_view proposedName(std::size_t i) const { return NamePart(at(i).proposed); }
    bool unchanged(std::size_t i) const { return at(i).current == at(i).proposed; }
    MissingFact missing(std::size_t i) const { return at(i).missing; }
    void current(std::size_t i, std::string& path) const { path.assign(at(i).current); }
    void proposed(std::size_t i, std::string& path) const { path.assign(at(i).proposed); }

private:
    const ListEntry& at(std::size_t i) const { return (*entries_)[i]; }

    const std::vector<ListEntry>* entries_;
};

class StoredEntries {
public:
    static constexpr bool kIndexed = true;

    explicit StoredEntries(const EntryStore& entries) : entries_(&entries) {}
    std::size_t size() const { return entries_->size(); }
    // Equal indexes, equal folders.
    std::uint32_t folderIndex(std::size_t i) const { return entries_->folderIndex(i); }
    std::string_view proposedFolder(std::size_t i) const { return entries_->proposedFolder(i); }
    std::string_view folder(std::size_t i) const { return entries_->folder(i); }
    std::string_view name(std::size_t i) const { return entries_->name(i); }
    std::string_view proposedName(std::size_t i) const { return entries_->proposedName(i); }
    bool unchanged(std::size_t i) const { return entries_->unchanged(i); }
    MissingFact missing(std::size_t i) const { return entries_->missing(i); }
    void current(std::size_t i, std::string& path) const { entries_->current(i, path); }
    void proposed(std::size_t i, std::string& path) const { entries_->proposed(i, path); }

private:
    const EntryStore* entries_;
};

template <class Entries>
class RunSimulation {
public:
    RunSimulation(const Entries& entries, FolderCache& cache)
        : entries_(entries), planner_(PlannerOf(entries)), cache_(cache) {}

    std::optional<std::vector<ConflictMark>> run(const std::function<bool()>& cancelled) {
        if (!loaded_) {
            loadFolders();
            loaded_ = true;
        }
        warmed_ = nullptr;
        std::vector<ConflictMark> marks(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (cancelled && i % 1024 == 0 && cancelled()) return std::nullopt;
            marks[i] = play(i);
        }
        cache_.forgetUnused();
        return marks;
    }

    // Whether this play, ended or stopped, may be played again over entries
    // whose current paths are those played (see replay): no folder moved and
    // no link broke in the play (which changes more of the folders than who
    // holds their names), and every folder still holds what was read of it.
    // (The entries played may be gone by now: they are not read.)
    bool replayable() {
        if (!loaded_ || !planner_.moves().empty() || !linked_.empty()) return false;
        for (const auto& [path, state] : folders_)
            if (!state->listing || cache_.kept(readable(path)) != state->listing) return false;
        return true;
    }

    // Makes this play one over `entries` from its start, with the folders,
    // their listings and the places of the entries' items found before: of
    // a play of entries whose proposals alone changed, only the turns are
    // played again.
    void replay(const Entries& entries) {
        entries_ = entries;
        for (auto& [path, state] : folders_) state->restart();
        departures_.clear();
        last_ = nullptr;
        simple_ = true;
    }

private:
    // The planner learns the folders of the entries: an entry in the folder
    // of the one before teaches it nothing new.
    static run::RunPlanner PlannerOf(const Entries& entries) {
        std::vector<std::size_t> firsts;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (i == 0 || entries.folder(i) != entries.folder(i - 1)) firsts.push_back(i);
        return run::RunPlanner(firsts.size(),
                               [&](std::size_t k, std::string& path) { entries.current(firsts[k], path); });
    }

    // One listing of every folder that holds an entry, before anything moves:
    // the one kept from an earlier play while the folder has not changed,
    // otherwise read now.
    void loadFolders() {
        std::vector<FolderState*> unread;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::string_view folder = entries_.folder(i);
            if (find(folder)) continue;
            FolderState* state = open(std::string(folder));
            if (!state->listing) unread.push_back(state);
        }

        if (!unread.empty()) {
            // The names the entries of an unread folder are to get: they are
            // never looked up to learn how the folder compares letter case
            // (FoldsLetterCase).
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (entries_.unchanged(i)) continue;
                FolderState* state = find(entries_.folder(i));
                if (!state->listing) state->avoid.push_back(entries_.proposedName(i));
            }
            for (FolderState* state : unread) {
                const std::vector<std::string_view>& avoid = state->avoid;
                state->attach(cache_.read(readable(state->path), [&avoid](std::string_view spelling) {
                    return std::find(avoid.begin(), avoid.end(), spelling) != avoid.end();
                }));
                state->avoid = {};
            }
        }

        shareLinkedFolders();
        if constexpr (Entries::kIndexed) indexFolders();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            FolderState* state = stateOfEntry(i);
            if (state->readError() != 0) continue;
            const std::string_view key = state->key(entries_.name(i));
            const std::uint32_t slot = state->listing->find(key);
            if (slot == FolderListing::kNone) continue;
            state->held[slot] = Holder::Listed;
            if constexpr (Entries::kIndexed) slots_[i] = slot;
        }
        // A folder's table of arrived names grows only as names arrive: the
        // play is kept from one keystroke to the next, and room for a new name
        // of every entry would stay with it while no name changes.
        for (auto& [path, state] : folders_) state->start = state->held;
    }

    // A folder reached through a link to another folder of the list is that
    // folder: both paths share one state, so an item renamed through one
    // path is gone from the other.
    void shareLinkedFolders() {
        std::map<std::pair<std::uint64_t, std::uint64_t>, std::shared_ptr<FolderState>> byIdentity;
        for (auto& [path, state] : folders_) {
            if (state->readError() != 0) continue;
            std::string resolved = platform::ResolvedFolder(readable(path));
            if (!resolved.empty() && resolved != readable(path)) {
                byResolved_.emplace(resolved, path);
                linked_.emplace(path, std::move(resolved));
            }
            const platform::FolderStamp& stamp = state->listing->stamp();
            const auto [known, fresh] = byIdentity.emplace(std::pair(stamp.device, stamp.inode), state);
            if (fresh) continue;
            known->second->aliased = true;
            state = known->second;
        }
        last_ = nullptr;
    }

    // The folders of the entries by their indexes, the slots of their names,
    // and which of their items hold folders of the list.
    void indexFolders() {
        std::uint32_t highest = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            highest = std::max(highest, entries_.folderIndex(i));
        byIndex_.assign(entries_.size() == 0 ? 0 : std::size_t{highest} + 1, nullptr);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            FolderState*& state = byIndex_[entries_.folderIndex(i)];
            if (!state) state = find(entries_.folder(i));
        }
        slots_.assign(entries_.size(), FolderListing::kNone);
        for (const auto& [path, state] : folders_) {
            std::string_view rest = path;
            if (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);
            while (!rest.empty()) {
                const std::size_t slash = rest.rfind('/');
                const std::string_view parent =
                    slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash + 1);
                const auto holder = folders_.find(parent);
                if (holder != folders_.end()) holder->second->holding.emplace(rest.substr(parent.size()));
                if (slash == std::string_view::npos || slash == 0) break;
                rest = rest.substr(0, slash);
            }
        }
        simple_ = linked_.empty();
    }

    FolderState* stateOfEntry(std::size_t i) {
        if constexpr (Entries::kIndexed) return byIndex_[entries_.folderIndex(i)];
        return find(entries_.folder(i));
    }

    static std::string readable(const std::string& folder) {
        return folder.empty() ? std::string("./") : folder;
    }

    FolderState* find(std::string_view folder) {
        if (last_ && folder == lastFolder_) return last_;
        const auto found = folders_.find(folder);
        if (found == folders_.end()) return nullptr;
        lastFolder_.assign(folder);
        last_ = found->second.get();
        return last_;
    }

    // The state of a folder not met before in this play, with the listing
    // kept for it if any.
    FolderState* open(std::string folder) {
        auto state = std::make_shared<FolderState>();
        state->path = folder;
        if (std::shared_ptr<const FolderListing> kept = cache_.kept(readable(folder)))
            state->attach(std::move(kept));
        last_ = nullptr;
        return folders_.emplace(std::move(folder), std::move(state)).first->second.get();
    }

    FolderState& stateOf(std::string_view folder) {
        if (FolderState* state = find(folder)) return *state;
        FolderState* state = open(std::string(folder));
        if (!state->listing) state->attach(cache_.read(readable(state->path), {}));
        return *state;
    }

    ConflictMark play(std::size_t i) {
        if (entries_.missing(i) != MissingFact::None) return {Conflict::LacksFact};
        if constexpr (Entries::kIndexed) {
            if (simple_ && planner_.moves().empty()) {
                if (entries_.unchanged(i)) return {};
                if (const std::optional<ConflictMark> mark = playInFolder(i)) return *mark;
            }
        }
        run::RunPlanner::Decision& decision = decision_;
        entries_.current(i, current_);
        entries_.proposed(i, proposed_);
        planner_.decide(current_, proposed_, decision);
        if (decision.unchanged()) return {};
        const ConflictMark mark = outcome(decision, current_, entries_.name(i), entries_.proposedName(i));
        if (!mark.failing() && decision.holdsOthers) moveFoldersInside(decision.from, decision.to);
        if (!mark.failing() && !linked_.empty()) breakLinksInto(current_);
        planner_.settle(decision, !mark.failing());
        return mark;
    }

    // The play of an entry renamed within its folder while no folder has
    // moved, whose item holds no folder of the list, reached through no link:
    // the decision is the entry's own paths, so neither the planner nor a
    // whole path is needed (nullopt: another entry, played the full way).
    std::optional<ConflictMark> playInFolder(std::size_t i) {
        FolderState* source = byIndex_[entries_.folderIndex(i)];
        if (source->aliased || source->broken || source->listing->folds()) return std::nullopt;
        if (source != warmed_) {
            source->warm();
            warmed_ = source;
        }
        const std::string_view folder = entries_.folder(i);
        const std::string_view name = entries_.name(i);
        const std::string_view toFolder = entries_.proposedFolder(i);
        if (toFolder.data() != folder.data() && toFolder != folder) return std::nullopt;
        if (!source->holding.empty() && source->holding.contains(name)) return std::nullopt;
        const std::string_view toName = entries_.proposedName(i);
        if (toName == name) return ConflictMark{};

        if (!source->rules) source->rules = planner_.rulesOf(folder);
        if (const platform::NameFault fault = platform::NameFaultOf(toName, *source->rules); !fault.empty())
            return ConflictMark{Conflict::Refused, fault};
        if (folder.size() + toName.size() > platform::kLongestPath)
            return ConflictMark{Conflict::Refused,
                                platform::NameFault{platform::NameFault::Kind::PathTooLong}};
        if (source->readError() != 0) return Unreadable(source->readError());
        const std::uint32_t slot = slots_[i];
        Holder* item =
            slot != FolderListing::kNone ? &source->held[slot] : source->arrived.find(name, PathHash{}(name));
        if (!item) return ConflictMark{Conflict::Missing};
        if (*item == Holder::Departed) return ConflictMark{Conflict::ListedTwice};
        if (source->writeError != 0) return ConflictMark{Conflict::FolderError, source->writeError};
        if (slot != FolderListing::kNone && source->listing->locked(slot, folder, name))
            return ConflictMark{Conflict::Locked};

        const size_t hash = PathHash{}(toName);
        Holder* holder = source->find(toName, hash);
        if (holder && *holder != Holder::Departed) return TakenBy(*holder);
        *item = Holder::Departed;
        if (holder) {
            *holder = Holder::Arrived;
        } else {
            source->arrived.add(toName, hash, Holder::Arrived);
        }
        return ConflictMark{};
    }

    // Whether the rename of `decision` succeeds at this point of the run; the
    // names of its folder follow when it does. The decision only re-points
    // folders, so its names are those of the entry, which outlive the play.
    ConflictMark outcome(const run::RunPlanner::Decision& decision, const std::string& current,
                         std::string_view fromName, std::string_view toName) {
        if (!decision.refused.empty()) return {Conflict::Refused, decision.refused};
        const std::string_view fromFolder = FolderPart(decision.from);
        const std::string_view toFolder = FolderPart(decision.to);
        FolderState& source = stateOf(fromFolder);
        if (source.broken) return {Conflict::LinkBroken};
        if (source.readError() != 0) return Unreadable(source.readError());
        const std::string_view fromKey = source.key(fromName);
        Holder* item = source.find(fromKey);
        if (!item || *item == Holder::Departed) {
            if (!item) return {Conflict::Missing};
            return {source.aliased && departedThrough(fromFolder, fromKey) ? Conflict::ReachedTwice
                                                                           : Conflict::ListedTwice};
        }
        if (source.writeError != 0) return {Conflict::FolderError, source.writeError};
        // The disk is as it was before the run: the item is still where the list has it.
        if (const std::uint32_t slot = source.slotOf(item);
            slot != FolderListing::kNone && source.listing->locked(slot, current)) {
            return {Conflict::Locked};
        }

        const bool sameFolder = toFolder == fromFolder;
        FolderState& target = sameFolder ? source : stateOf(toFolder);
        const std::string_view toKey = target.key(toName);
        const Holder* holder = target.readError() == 0 ? target.find(toKey) : nullptr;
        // A change of letter case alone finds the item itself where the folder folds case.
        const bool itself = sameFolder && toKey == fromKey;
        if (holder && *holder != Holder::Departed && !itself) return TakenBy(*holder);
        *item = Holder::Departed;
        if (source.aliased) departures_[{&source, std::string(fromKey)}] = std::string(fromFolder);
        target.set(toKey, Holder::Arrived);
        return {};
    }

    // Whether the item of `key` left its aliased folder through a path other than `folder`.
    bool departedThrough(std::string_view folder, std::string_view key) {
        const auto departed = departures_.find({find(folder), std::string(key)});
        return departed != departures_.end() && departed->second != folder;
    }

    // A renamed folder takes the folders inside it along.
    void moveFoldersInside(const std::string& from, const std::string& to) {
        simple_ = false;
        const std::string prefix = from + '/';
        std::vector<std::string> inside;
        for (const auto& [folder, state] : folders_)
            if (folder.starts_with(prefix)) inside.push_back(folder);
        for (const std::string& folder : inside) {
            auto node = folders_.extract(folder);
            node.key() = to + '/' + folder.substr(prefix.size());
            folders_.insert(std::move(node));
            if (auto linked = linked_.extract(folder)) {
                linked.key() = to + '/' + folder.substr(prefix.size());
                for (auto [at, end] = byResolved_.equal_range(linked.mapped()); at != end; ++at)
                    if (at->second == folder) at->second = linked.key();
                linked_.insert(std::move(linked));
            }
        }
        last_ = nullptr;
    }

    // The item at `current` was renamed: a folder reached through a link
    // that resolved into it leads nowhere from then on. (The disk is as it
    // was before the run, so the item's path still resolves.)
    void breakLinksInto(const std::string& current) {
        const std::string folder(FolderPart(current));
        const auto holder = linked_.find(folder);
        const std::string inside = (holder != linked_.end() ? holder->second : readable(folder)) +
                                   std::string(NamePart(current)) + '/';
        const std::string moved = current + '/';
        // The resolved paths inside the renamed item sort together, from the item's own on.
        for (auto it = byResolved_.lower_bound(inside);
             it != byResolved_.end() && it->first.starts_with(inside);) {
            if (it->second.starts_with(moved)) {
                ++it;
                continue;
            }
            simple_ = false;
            auto broken = std::make_shared<FolderState>();
            broken->path = it->second;
            broken->broken = true;
            folders_[it->second] = std::move(broken);
            linked_.erase(it->second);
            it = byResolved_.erase(it);
        }
        last_ = nullptr;
    }

    Entries entries_;
    bool loaded_ = false;  // the folders are loaded
    std::string current_;  // the paths of the entry played now
    std::string proposed_;
    run::RunPlanner planner_;
    FolderCache& cache_;
    run::RunPlanner::Decision decision_;  // its strings keep their room from entry to entry
    std::unordered_map<std::string, std::shared_ptr<FolderState>, PathHash, std::equal_to<>> folders_;
    FolderState* last_ = nullptr;          // the folder found last, which the next entry usually shares
    const FolderState* warmed_ = nullptr;  // the folder whose names were brought into the cache last
    // The folders reached through a link that no rename has broken yet, with their paths resolved, and
    // the same by resolved path.
    std::unordered_map<std::string, std::string> linked_;
    std::multimap<std::string, std::string> byResolved_;
    // Items that left a folder reached by several paths: through which path.
    std::map<std::pair<const FolderState*, std::string>, std::string> departures_;
    std::string lastFolder_;
    // Indexed entries: their folders by index, the listing's slot of each
    // entry's name (or none), and whether entries may be played within their
    // folders (no link, no folder moved in the play).
    std::vector<FolderState*> byIndex_;
    std::vector<std::uint32_t> slots_;
    bool simple_ = false;
};

}  // namespace

std::string ConflictReason(const ConflictMark& mark, const ListEntry& entry) {
    switch (mark.conflict) {
        case Conflict::None:
            return std::string();
        case Conflict::SameName:
            return "tę samą nazwę otrzyma wcześniej inny element listy";
        case Conflict::TakenOutside:
            return "nazwę ma już plik lub katalog spoza listy";
        case Conflict::TakenByListed:
            return "nazwę ma element listy, który do tej chwili jej nie zwolni";
        case Conflict::Refused:
            return platform::NameFaultText(mark.name);
        case Conflict::Missing:
            return platform::ErrorText(ENOENT);
        case Conflict::ListedTwice:
            return "ten sam element jest wyżej na liście i wcześniej zmieni nazwę";
        case Conflict::FolderError:
            return platform::ErrorText(mark.error);
        case Conflict::LacksFact:
            return std::string(MissingFactReason(entry.missing));
        case Conflict::Locked:
            return kLockedItemReason;
        case Conflict::ReachedTwice:
            return "ten sam element jest wyżej na liście pod inną ścieżką (przez dowiązanie symboliczne) i "
                   "wcześniej zmieni nazwę";
        case Conflict::LinkBroken:
            return "ścieżka prowadzi przez dowiązanie symboliczne do katalogu, którego nazwę "
                   "wcześniej zmieni inny element listy";
    }
    return std::string();
}

namespace {

// What the marks without the disk read of an entry: views of its paths' parts.
struct Proposal {
    std::string_view folder;
    std::string_view name;
    std::string_view proposedFolder;
    std::string_view proposedName;
    MissingFact missing = MissingFact::None;
};

// Whether the rename from `p`'s current path to its proposed one is refused
// before the disk is touched; `current` and `proposed` are room for the
// paths made whole, which a move to another folder needs.
platform::NameFault RefusalOf(const Proposal& p, std::string& current, std::string& proposed) {
    if (p.proposedFolder == p.folder) {
        const platform::NameFault fault = platform::NameFaultOf(p.proposedName, platform::NameRules::Posix);
        if (!fault.empty()) return fault;
        if (p.folder.size() + p.proposedName.size() > platform::kLongestPath)
            return {platform::NameFault::Kind::PathTooLong};
        return {};
    }
    current.assign(p.folder).append(p.name);
    proposed.assign(p.proposedFolder).append(p.proposedName);
    return run::Refusal(current, proposed);
}

// `next(i)` gives entry i's Proposal, for i = 0, 1, ... in turn; `at(i)` gives
// it for any i met before.
template <class Next, class At>
std::vector<ConflictMark> MarksWithoutDisk(std::size_t count, Next next, At at) {
    std::vector<ConflictMark> marks(count);
    // The proposed paths met so far, by hash in a table of their own, in list
    // order: no allocation per entry and no sort, which a refresh of many
    // entries would feel. A slot holds the entry's index + 1 (0: free). A
    // path splits into its folder and name at one place only, so two paths
    // are equal when both parts are.
    struct Slot {
        std::uint32_t index;
        std::uint32_t hash;
    };
    size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    std::vector<Slot> slots(capacity, Slot{0, 0});
    const size_t mask = capacity - 1;
    std::string current;
    std::string proposed;
    std::string_view lastFolder;
    size_t lastFolderHash = 0;
    bool anyFolder = false;
    // Entries are taken in blocks: the slots of a block's paths are fetched
    // from memory while the next ones are hashed, since with a million
    // entries the table outgrows the caches and each lookup would wait.
    constexpr size_t kBlock = 16;
    struct Pending {
        size_t entry;
        size_t hash;
        Proposal p;
    };
    Pending pending[kBlock];
    for (size_t blockStart = 0; blockStart < count; blockStart += kBlock) {
        const size_t blockEnd = std::min(count, blockStart + kBlock);
        size_t waiting = 0;
        for (size_t i = blockStart; i < blockEnd; ++i) {
            const Proposal p = next(i);
            if (p.missing != MissingFact::None) {
                marks[i].conflict = Conflict::LacksFact;
                continue;
            }
            if (p.folder == p.proposedFolder && p.name == p.proposedName) continue;
            const platform::NameFault refused = RefusalOf(p, current, proposed);
            if (!refused.empty()) {
                marks[i] = {Conflict::Refused, refused};
                continue;
            }
            // The entries of one folder come together: its hash is made once.
            if (!anyFolder || p.proposedFolder != lastFolder) {
                lastFolder = p.proposedFolder;
                lastFolderHash = PathHash{}(lastFolder);
                anyFolder = true;
            }
            const size_t hash = PathHash{}(p.proposedName) ^ (lastFolderHash * 0x9E3779B97F4A7C15ULL);
            __builtin_prefetch(&slots[hash & mask]);
            pending[waiting++] = Pending{i, hash, p};
        }
        // In list order: every entry after the first with its path is marked.
        for (size_t k = 0; k < waiting; ++k) {
            const Pending& entry = pending[k];
            const auto shortHash = static_cast<std::uint32_t>(entry.hash);
            for (size_t slotAt = entry.hash & mask;; slotAt = (slotAt + 1) & mask) {
                Slot& slot = slots[slotAt];
                if (slot.index == 0) {
                    slot = {static_cast<std::uint32_t>(entry.entry + 1), shortHash};
                    break;
                }
                if (slot.hash != shortHash) continue;
                const Proposal earlier = at(slot.index - 1);
                if (earlier.proposedName == entry.p.proposedName &&
                    earlier.proposedFolder == entry.p.proposedFolder) {
                    marks[entry.entry].conflict = Conflict::SameName;
                    break;
                }
            }
        }
    }
    return marks;
}

Proposal ProposalOf(const ListEntry& entry) {
    return {FolderPart(entry.current), NamePart(entry.current), FolderPart(entry.proposed),
            NamePart(entry.proposed), entry.missing};
}

Proposal ProposalOf(const EntryStore& entries, std::size_t i) {
    return {entries.folder(i), entries.name(i), entries.proposedFolder(i), entries.proposedName(i),
            entries.missing(i)};
}

}  // namespace

std::vector<ConflictMark> PredictWithoutDisk(const std::vector<ListEntry>& entries) {
    const auto at = [&](size_t i) { return ProposalOf(entries[i]); };
    return MarksWithoutDisk(entries.size(), at, at);
}

std::vector<ConflictMark> PredictWithoutDisk(const EntryStore& entries) {
    const auto at = [&](size_t i) { return ProposalOf(entries, i); };
    return MarksWithoutDisk(entries.size(), at, at);
}

std::vector<ConflictMark> PredictWithoutDisk(const EntryStore& entries,
                                             const EntryStore::Proposals& proposals) {
    const auto at = [&](size_t i) {
        return Proposal{entries.folder(i), entries.name(i), entries.proposedFolder(i, proposals),
                        entries.proposedName(i, proposals), entries.missing(i, proposals)};
    };
    return MarksWithoutDisk(entries.size(), at, at);
}

std::optional<std::vector<ConflictMark>> PredictRun(const std::vector<ListEntry>& entries,
                                                    const std::function<bool()>& cancelled,
                                                    FolderCache* cache) {
    const ListedEntries listed(entries);
    if (cache) return RunSimulation(listed, *cache).run(cancelled);
    FolderCache once;
    return RunSimulation(listed, once).run(cancelled);
}

std::optional<std::vector<ConflictMark>> PredictRun(const EntryStore& entries,
                                                    const std::function<bool()>& cancelled,
                                                    FolderCache* cache) {
    const StoredEntries stored(entries);
    if (cache) return RunSimulation(stored, *cache).run(cancelled);
    FolderCache once;
    return RunSimulation(stored, once).run(cancelled);
}

struct PredictionMemory::KeptPlay {
    RunSimulation<StoredEntries> play;
    std::uint64_t layout;  // of the entries played
};

PredictionMemory::PredictionMemory() : folders_(std::make_unique<FolderCache>()) {}
PredictionMemory::~PredictionMemory() = default;

std::uint64_t PredictionMemory::reads() const { return folders_->reads(); }

std::optional<std::vector<ConflictMark>> PredictRun(const EntryStore& entries,
                                                    const std::function<bool()>& cancelled,
                                                    PredictionMemory& memory) {
    const StoredEntries stored(entries);
    if (memory.kept_ && memory.kept_->layout == entries.layout() && memory.kept_->play.replayable()) {
        memory.kept_->play.replay(stored);
    } else {
        // The old play goes before the new one is made: two are never held at once.
        memory.kept_.reset();
        memory.kept_.reset(
            new PredictionMemory::KeptPlay{RunSimulation(stored, *memory.folders_), entries.layout()});
    }
    return memory.kept_->play.run(cancelled);
}

}  // namespace kestrix::session
