/*
 * EntryStore holds entries in compact form: each Row points into a table of distinct folders and
 * into one shared buffer of names, and a parallel Proposals keeps each proposed path as a mark for
 * an unchanged path, a new name in the same folder, or a whole path, in a second buffer. Rewritten
 * names and proposals leave dead bytes behind, which are counted and reclaimed by a compaction
 * once they are both large and at least half of their buffer. Appends, sets, reorders and removals
 * give the store a new layout stamp; changing only proposals keeps the old one. The copy
 * constructor rebuilds the folder index because it holds views into the store's own folder
 * strings.
 */
#include "session/entry_store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <utility>

#include "engine/path_parts.h"

namespace kestrix::session {

namespace {
// Freed bytes below this are not worth a compaction.
constexpr std::size_t kSlack = 1 << 20;
}  // namespace

// --- The proposals.

void EntryStore::Proposals::clear() {
    items_.clear();
    text_.clear();
    dead_ = 0;
}

// The proposal is sorted into one of three forms. Its folder matches the current one and so does
// its name: kSame, and no text is kept. Its folder matches but the name differs: only the name is
// kept. Its folder differs: the whole path is kept, with whole set.
EntryStore::Proposals::Item EntryStore::Proposals::formOf(std::string_view folder, std::string_view name,
                                                          std::string_view proposed, std::string_view& kept) {
    Item item;
    item.size = 0;
    const std::string_view proposedFolder = FolderPart(proposed);
    if (proposedFolder == folder) {
        kept = proposed.substr(folder.size());
        if (kept == name) item.size = kSame;
    } else {
        kept = proposed;
        item.whole = true;
    }
    return item;
}

void EntryStore::Proposals::append(std::string_view folder, std::string_view name, std::string_view proposed,
                                   MissingFact missing) {
    std::string_view kept;
    Item& item = items_.emplace_back(formOf(folder, name, proposed, kept));
    item.missing = missing;
    // An unchanged proposal stores no text and no offset.
    if (item.size == kSame) return;
    item.offset = static_cast<std::uint32_t>(text_.size());
    item.size = static_cast<std::uint32_t>(kept.size());
    text_.append(kept);
}

void EntryStore::Proposals::appendName(std::string_view name, std::string_view proposedName,
                                       MissingFact missing) {
    Item& item = items_.emplace_back();
    item.missing = missing;
    // An unchanged name leaves the item default-constructed, holding no text; otherwise only the
    // new name is stored.
    if (proposedName == name) return;
    item.offset = static_cast<std::uint32_t>(text_.size());
    item.size = static_cast<std::uint32_t>(proposedName.size());
    text_.append(proposedName);
}

void EntryStore::Proposals::set(std::size_t row, std::string_view folder, std::string_view name,
                                std::string_view proposed, MissingFact missing) {
    std::string_view kept;
    Item form = formOf(folder, name, proposed, kept);
    form.missing = missing;
    Item& item = items_[row];
    // held is the number of text bytes the item owns now; a kSame item owns none.
    const std::uint32_t held = item.size == kSame ? 0 : item.size;
    // Three cases. An old name of 8 bytes replaced by an 8-byte name is overwritten in place with
    // no dead bytes; replaced by 5 bytes, it is overwritten in place with 3 dead; replaced by 12
    // bytes, the new name is appended and all 8 become dead.
    if (form.size == kSame) {
        dead_ += held;
        item = form;
    } else if (kept.size() <= held) {
        // A renumbered name keeps its length: it takes the room of the one it replaces.
        std::copy(kept.begin(), kept.end(), text_.begin() + item.offset);
        dead_ += held - kept.size();
        form.offset = item.offset;
        form.size = static_cast<std::uint32_t>(kept.size());
        item = form;
    } else {
        dead_ += held;
        form.offset = static_cast<std::uint32_t>(text_.size());
        form.size = static_cast<std::uint32_t>(kept.size());
        text_.append(kept);
        item = form;
    }
    compact();
}

void EntryStore::Proposals::compact() {
    // Both limits must be passed: at least 1 MiB dead and at least half the buffer. A 3 MiB buffer
    // with 1 MiB dead is left alone, since 2 MiB is under 3.
    if (dead_ < kSlack || dead_ * 2 < text_.size()) return;
    std::string kept;
    kept.reserve(text_.size() - dead_);
    for (Item& item : items_) {
        // The buffer is rewritten in item order; kSame items hold no text and are skipped.
        if (item.size == kSame) continue;
        const auto at = static_cast<std::uint32_t>(kept.size());
        kept.append(text_, item.offset, item.size);
        item.offset = at;
    }
    text_ = std::move(kept);
    dead_ = 0;
}

// --- The store.

EntryStore::EntryStore(const EntryStore& other)
    : rows_(other.rows_),
      proposals_(other.proposals_),
      folders_(other.folders_),
      names_(other.names_),
      deadNames_(other.deadNames_),
      layout_(other.layout_) {
    // The index holds views of the folders: of this store's own.
    folderIndex_.reserve(folders_.size());
    // Copying the other store's index would leave views into its strings, so the index is rebuilt
    // over this store's own folders.
    for (std::size_t i = 0; i < folders_.size(); ++i)
        folderIndex_.emplace(folders_[i], static_cast<std::uint32_t>(i));
}

EntryStore& EntryStore::operator=(const EntryStore& other) {
    // The assignment copies into a temporary and moves it in, so the index is rebuilt the same
    // way.
    if (this != &other) *this = EntryStore(other);
    return *this;
}

void EntryStore::relaid() {
    // The counter is shared by every store in the process, so a relaid store never reuses a stamp;
    // a copy shares its source's stamp until one of them is relaid.
    static std::atomic<std::uint64_t> next{0};
    layout_ = ++next;
}

void EntryStore::shrinkToFit() {
    rows_.shrink_to_fit();
    names_.shrink_to_fit();
    proposals_.items_.shrink_to_fit();
    proposals_.text_.shrink_to_fit();
}

std::uint32_t EntryStore::folderOf(std::string_view folder) {
    // Consecutive entries from the same folder are resolved by this check without a hash lookup.
    if (lastFolder_ < folders_.size() && folders_[lastFolder_] == folder) return lastFolder_;
    const auto known = folderIndex_.find(folder);
    if (known != folderIndex_.end()) return lastFolder_ = known->second;
    const auto index = static_cast<std::uint32_t>(folders_.size());
    // A new folder is interned; folders are not dropped when their rows go.
    folderIndex_.emplace(folders_.emplace_back(folder), index);
    return lastFolder_ = index;
}

void EntryStore::setName(Row& row, std::string_view name) {
    // The old name's bytes become dead, and the new name always goes at the end of the buffer.
    deadNames_ += row.nameSize;
    row.name = static_cast<std::uint32_t>(names_.size());
    row.nameSize = static_cast<std::uint32_t>(name.size());
    names_.append(name);
    compactNames();
}

void EntryStore::compactNames() {
    if (deadNames_ < kSlack || deadNames_ * 2 < names_.size()) return;
    std::string kept;
    kept.reserve(names_.size() - deadNames_);
    for (Row& row : rows_) {
        const auto at = static_cast<std::uint32_t>(kept.size());
        kept.append(names_, row.name, row.nameSize);
        row.name = at;
    }
    names_ = std::move(kept);
    deadNames_ = 0;
}

void EntryStore::current(std::size_t row, std::string& path) const {
    // This form writes into the caller's string, so a loop can reuse one buffer.
    path.assign(folder(row)).append(name(row));
}

void EntryStore::proposed(std::size_t row, std::string& path) const {
    path.assign(proposedFolder(row)).append(proposedName(row));
}

std::string EntryStore::current(std::size_t row) const {
    std::string path;
    path.reserve(folder(row).size() + name(row).size());
    current(row, path);
    return path;
}

std::string EntryStore::proposed(std::size_t row) const {
    std::string path;
    path.reserve(proposedFolder(row).size() + proposedName(row).size());
    proposed(row, path);
    return path;
}

bool EntryStore::proposes(std::size_t row, std::string_view path, const Proposals& proposals) const {
    const std::string_view folder = proposedFolder(row, proposals);
    const std::string_view name = proposedName(row, proposals);
    // The lengths are compared first, so the proposed path is never built to check a match.
    return path.size() == folder.size() + name.size() && path.starts_with(folder) &&
           path.substr(folder.size()) == name;
}

ListEntry EntryStore::entry(std::size_t row) const {
    ListEntry entry;
    entry.current = current(row);
    entry.proposed = proposed(row);
    entry.kind = kind(row);
    entry.missing = missing(row);
    return entry;
}

std::vector<ListEntry> EntryStore::entries() const {
    std::vector<ListEntry> all;
    all.reserve(size());
    for (std::size_t row = 0; row < size(); ++row) all.push_back(entry(row));
    return all;
}

void EntryStore::append(const ListEntry& entry) {
    const std::string_view folder = FolderPart(entry.current);
    append(folder, std::string_view(entry.current).substr(folder.size()), entry.proposed, entry.kind,
           entry.missing);
}

void EntryStore::append(std::string_view folder, std::string_view name, std::string_view proposed,
                        ItemKind kind, MissingFact missing) {
    relaid();
    Row& row = rows_.emplace_back();
    row.folder = folderOf(folder);
    row.name = static_cast<std::uint32_t>(names_.size());
    row.nameSize = static_cast<std::uint32_t>(name.size());
    names_.append(name);
    row.kind = kind;
    proposals_.append(folder, name, proposed, missing);
}

// An empty store takes a plain copy of the other store's buffers, folder table and stamp.
// Otherwise each row is appended again, so its folder is interned into this store's table.
void EntryStore::append(const EntryStore& other) {
    if (empty()) {
        *this = other;
        return;
    }
    reserve(rows_.size() + other.size());
    std::string proposed;
    for (std::size_t row = 0; row < other.size(); ++row) {
        other.proposed(row, proposed);
        append(other.folder(row), other.name(row), proposed, other.kind(row), other.missing(row));
    }
}

void EntryStore::set(std::size_t row, const ListEntry& entry) {
    relaid();
    Row& r = rows_[row];
    const std::string_view folder = FolderPart(entry.current);
    r.folder = folderOf(folder);
    const std::string_view name = std::string_view(entry.current).substr(folder.size());
    // The name is rewritten only when it differs, so setting an entry with the same name frees no
    // bytes.
    if (name != std::string_view(names_.data() + r.name, r.nameSize)) setName(r, name);
    r.kind = entry.kind;
    proposals_.set(row, folder, name, entry.proposed, entry.missing);
}

void EntryStore::setProposed(std::size_t row, std::string_view proposed, MissingFact missing) {
    // Only the proposal changes, so the layout stamp stays as it was.
    proposals_.set(row, folder(row), name(row), proposed, missing);
}

EntryStore::Proposals EntryStore::adopt(Proposals proposals) {
    // The caller gets the previous proposals back. Rows are untouched, so the new proposals must
    // hold one item per row.
    std::swap(proposals_, proposals);
    return proposals;
}

void EntryStore::reorder(const std::vector<std::size_t>& order) {
    relaid();
    std::vector<Row> rows(rows_.size());
    std::vector<Proposals::Item> items(rows_.size());
    // Only rows and items are permuted: their offsets still point into the unchanged name and
    // proposal buffers.
    for (std::size_t row = 0; row < order.size(); ++row) {
        rows[row] = rows_[order[row]];
        items[row] = proposals_.items_[order[row]];
    }
    rows_ = std::move(rows);
    proposals_.items_ = std::move(items);
}

void EntryStore::remove(const std::vector<int>& rows) {
    relaid();
    std::size_t kept = 0;
    std::size_t next = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const Proposals::Item& item = proposals_.items_[row];
        // rows must be ascending and unique: the merge steps through them once beside the store's
        // rows, counting the removed rows' bytes as dead.
        if (next < rows.size() && static_cast<std::size_t>(rows[next]) == row) {
            ++next;
            deadNames_ += rows_[row].nameSize;
            if (item.size != Proposals::kSame) proposals_.dead_ += item.size;
            continue;
        }
        rows_[kept] = rows_[row];
        proposals_.items_[kept] = item;
        ++kept;
    }
    rows_.resize(kept);
    proposals_.items_.resize(kept);
    // Once nothing is left, clear() takes over and compaction is skipped.
    if (rows_.empty()) return clear();
    compactNames();
    proposals_.compact();
}

void EntryStore::erase(std::size_t first, std::size_t end) {
    std::vector<int> rows;
    // The rows from first up to end, end not included, are removed in a single pass.
    rows.reserve(end - first);
    for (std::size_t row = first; row < end; ++row) rows.push_back(static_cast<int>(row));
    remove(rows);
}

std::vector<std::size_t> EntryStore::duplicateRows() const {
    const EntryStore& entries = *this;
    std::vector<std::size_t> duplicates;
    const std::size_t count = entries.size();
    if (count < 2) return duplicates;
    // A path splits into its folder and name at one place only: two paths
    // are equal when both parts are, and equal folders share their index.
    const auto same = [&](std::size_t a, std::size_t b) {
        // Folders are compared by their interned index rather than their text, since equal folders
        // share one index.
        return entries.folderIndex(a) == entries.folderIndex(b) && entries.name(a) == entries.name(b) &&
               entries.proposedName(a) == entries.proposedName(b) &&
               entries.proposedFolder(a) == entries.proposedFolder(b);
    };
    constexpr std::uint32_t kFree = UINT32_MAX;
    // The table has at least twice as many slots as rows, so linear probing always finds a free
    // slot: 5 rows give bit_ceil(10) = 16 slots and a mask of 15.
    const std::size_t mask = std::bit_ceil(count * 2) - 1;
    std::vector<std::uint32_t> table(mask + 1, kFree);
    for (std::size_t row = 0; row < count; ++row) {
        const std::size_t hash = PathHash{}(entries.name(row)) ^
                                 (PathHash{}(entries.proposedName(row)) * 31) ^
                                 (static_cast<std::size_t>(entries.folderIndex(row)) * 0x9E3779B97F4A7C15ULL);
        std::size_t slot = hash & mask;
        while (table[slot] != kFree && !same(table[slot], row)) slot = (slot + 1) & mask;
        if (table[slot] == kFree) {
            table[slot] = static_cast<std::uint32_t>(row);
        } else {
            duplicates.push_back(row);
        }
    }
    return duplicates;
}

std::size_t EntryStore::bytes() const {
    std::size_t folders = 0;
    for (const std::string& folder : folders_) folders += sizeof folder + folder.capacity();
    return rows_.capacity() * sizeof(Row) + proposals_.items_.capacity() * sizeof(Proposals::Item) +
           names_.capacity() + proposals_.text_.capacity() + folders +
           folderIndex_.size() * (sizeof(std::string_view) + 2 * sizeof(void*));
}

}  // namespace kestrix::session
