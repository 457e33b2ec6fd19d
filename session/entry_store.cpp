#include "session/entry_store.h"

#include <algorithm>
#include <utility>

#include "engine/path_parts.h"

namespace kestrix::session {

EntryStore::EntryStore(const EntryStore& other)
    : rows_(other.rows_),
      folders_(other.folders_),
      names_(other.names_),
      proposals_(other.proposals_),
      deadNames_(other.deadNames_),
      deadProposals_(other.deadProposals_) {
    // The index holds views of the folders: of this store's own.
    folderIndex_.reserve(folders_.size());
    for (std::size_t i = 0; i < folders_.size(); ++i)
        folderIndex_.emplace(folders_[i], static_cast<std::uint32_t>(i));
}

EntryStore& EntryStore::operator=(const EntryStore& other) {
    if (this != &other) *this = EntryStore(other);
    return *this;
}

std::uint32_t EntryStore::folderOf(std::string_view folder) {
    if (lastFolder_ < folders_.size() && folders_[lastFolder_] == folder) return lastFolder_;
    const auto known = folderIndex_.find(folder);
    if (known != folderIndex_.end()) return lastFolder_ = known->second;
    const auto index = static_cast<std::uint32_t>(folders_.size());
    folderIndex_.emplace(folders_.emplace_back(folder), index);
    return lastFolder_ = index;
}

void EntryStore::setName(Row& row, std::string_view name) {
    deadNames_ += row.nameSize;
    row.name = static_cast<std::uint32_t>(names_.size());
    row.nameSize = static_cast<std::uint32_t>(name.size());
    names_.append(name);
    compactNames();
}

void EntryStore::setProposedOf(Row& row, std::string_view proposed) {
    const std::string_view folder = FolderPart(proposed);
    const std::string_view name = proposed.substr(folder.size());
    row.proposedFolder = folder == folders_[row.folder] ? row.folder : folderOf(folder);
    const std::string_view current(names_.data() + row.name, row.nameSize);
    const std::uint32_t held = row.proposedSize == kSame ? 0 : row.proposedSize;
    if (row.proposedFolder == row.folder && name == current) {
        deadProposals_ += held;
        row.proposedSize = kSame;
        compactProposals();
        return;
    }
    if (name.size() <= held) {
        // A renumbered name keeps its length: it takes the room of the one it replaces.
        std::copy(name.begin(), name.end(), proposals_.begin() + row.proposed);
        deadProposals_ += held - name.size();
        row.proposedSize = static_cast<std::uint32_t>(name.size());
        compactProposals();
        return;
    }
    deadProposals_ += held;
    row.proposed = static_cast<std::uint32_t>(proposals_.size());
    row.proposedSize = static_cast<std::uint32_t>(name.size());
    proposals_.append(name);
    compactProposals();
}

void EntryStore::compactNames() {
    constexpr std::size_t kSlack = 1 << 20;
    if (deadNames_ < kSlack || deadNames_ * 2 < names_.size()) return;
    std::string kept;
    kept.reserve(names_.size() - deadNames_);
    for (Row& row : rows_) {
        const std::uint32_t at = static_cast<std::uint32_t>(kept.size());
        kept.append(names_, row.name, row.nameSize);
        row.name = at;
    }
    names_ = std::move(kept);
    deadNames_ = 0;
}

void EntryStore::compactProposals() {
    constexpr std::size_t kSlack = 1 << 20;
    if (deadProposals_ < kSlack || deadProposals_ * 2 < proposals_.size()) return;
    std::string kept;
    kept.reserve(proposals_.size() - deadProposals_);
    for (Row& row : rows_) {
        if (row.proposedSize == kSame) continue;
        const std::uint32_t at = static_cast<std::uint32_t>(kept.size());
        kept.append(proposals_, row.proposed, row.proposedSize);
        row.proposed = at;
    }
    proposals_ = std::move(kept);
    deadProposals_ = 0;
}

void EntryStore::shrinkToFit() {
    rows_.shrink_to_fit();
    names_.shrink_to_fit();
    proposals_.shrink_to_fit();
}

void EntryStore::current(std::size_t row, std::string& path) const {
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

bool EntryStore::proposes(std::size_t row, std::string_view path) const {
    const std::string_view folder = proposedFolder(row);
    return path.size() == folder.size() + proposedName(row).size() && path.starts_with(folder) &&
           path.substr(folder.size()) == proposedName(row);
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
    Row& row = rows_.emplace_back();
    row.folder = folderOf(folder);
    row.name = static_cast<std::uint32_t>(names_.size());
    row.nameSize = static_cast<std::uint32_t>(name.size());
    names_.append(name);
    row.kind = kind;
    row.missing = missing;
    setProposedOf(row, proposed);
}

void EntryStore::append(const EntryStore& other) {
    if (empty()) {
        *this = other;
        return;
    }
    rows_.reserve(rows_.size() + other.size());
    std::string proposed;
    for (std::size_t row = 0; row < other.size(); ++row) {
        other.proposed(row, proposed);
        append(other.folder(row), other.name(row), proposed, other.kind(row), other.missing(row));
    }
}

void EntryStore::set(std::size_t row, const ListEntry& entry) {
    Row& r = rows_[row];
    const std::string_view folder = FolderPart(entry.current);
    r.folder = folderOf(folder);
    const std::string_view name = std::string_view(entry.current).substr(folder.size());
    if (name != std::string_view(names_.data() + r.name, r.nameSize)) setName(r, name);
    r.kind = entry.kind;
    r.missing = entry.missing;
    setProposedOf(rows_[row], entry.proposed);
}

void EntryStore::setProposed(std::size_t row, std::string_view proposed, MissingFact missing) {
    Row& r = rows_[row];
    r.missing = missing;
    setProposedOf(r, proposed);
}

void EntryStore::reorder(const std::vector<std::size_t>& order) {
    std::vector<Row> rows(rows_.size());
    for (std::size_t row = 0; row < order.size(); ++row) rows[row] = rows_[order[row]];
    rows_ = std::move(rows);
}

void EntryStore::remove(const std::vector<int>& rows) {
    std::size_t kept = 0;
    std::size_t next = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (next < rows.size() && static_cast<std::size_t>(rows[next]) == row) {
            ++next;
            deadNames_ += rows_[row].nameSize;
            if (rows_[row].proposedSize != kSame) deadProposals_ += rows_[row].proposedSize;
            continue;
        }
        rows_[kept++] = rows_[row];
    }
    rows_.resize(kept);
    if (rows_.empty()) return clear();
    compactNames();
    compactProposals();
}

void EntryStore::erase(std::size_t first, std::size_t end) {
    std::vector<int> rows;
    rows.reserve(end - first);
    for (std::size_t row = first; row < end; ++row) rows.push_back(static_cast<int>(row));
    remove(rows);
}

std::size_t EntryStore::bytes() const {
    std::size_t folders = 0;
    for (const std::string& folder : folders_) folders += sizeof folder + folder.capacity();
    return rows_.capacity() * sizeof(Row) + names_.capacity() + proposals_.capacity() + folders +
           folderIndex_.size() * (sizeof(std::string_view) + 2 * sizeof(void*));
}

}  // namespace kestrix::session
