#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/list_entry.h"
#include "engine/repoint.h"

namespace kestrix::session {

// The entries of a list, stored compactly for lists of a million entries:
// every folder once, the names one after another in shared arenas, and a
// proposed name only where it differs from the current one. An entry is
// read as views of its parts, or made whole (a ListEntry) where one entry
// is needed. Views stay valid until the store is changed.
class EntryStore {
public:
    EntryStore() = default;
    EntryStore(const EntryStore& other);
    EntryStore& operator=(const EntryStore& other);
    EntryStore(EntryStore&&) noexcept = default;
    EntryStore& operator=(EntryStore&&) noexcept = default;

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    void reserve(std::size_t rows) { rows_.reserve(rows); }
    // Gives back the room kept for growth (once a long adding is over).
    void shrinkToFit();

    // The current path's folder part (ending with '/', or empty) and name.
    std::string_view folder(std::size_t row) const { return folders_[rows_[row].folder]; }
    std::string_view name(std::size_t row) const {
        const Row& r = rows_[row];
        return {names_.data() + r.name, r.nameSize};
    }
    // The same of the proposed path.
    std::string_view proposedFolder(std::size_t row) const { return folders_[rows_[row].proposedFolder]; }
    std::string_view proposedName(std::size_t row) const {
        const Row& r = rows_[row];
        if (r.proposedSize == kSame) return name(row);
        return {proposals_.data() + r.proposed, r.proposedSize};
    }
    // The index of the folder of the current or proposed path: equal indexes, equal folders.
    std::uint32_t folderIndex(std::size_t row) const { return rows_[row].folder; }
    std::uint32_t proposedFolderIndex(std::size_t row) const { return rows_[row].proposedFolder; }
    // Whether the proposed path is the current one.
    bool unchanged(std::size_t row) const {
        const Row& r = rows_[row];
        return r.proposedSize == kSame || (r.proposedFolder == r.folder && proposedName(row) == name(row));
    }
    ItemKind kind(std::size_t row) const { return rows_[row].kind; }
    MissingFact missing(std::size_t row) const { return rows_[row].missing; }

    // The paths made whole, written over `path` (its room reused).
    void current(std::size_t row, std::string& path) const;
    void proposed(std::size_t row, std::string& path) const;
    std::string current(std::size_t row) const;
    std::string proposed(std::size_t row) const;
    // Whether the proposed path is `path`.
    bool proposes(std::size_t row, std::string_view path) const;
    ListEntry entry(std::size_t row) const;
    std::vector<ListEntry> entries() const;

    void append(const ListEntry& entry);
    // The item `name` of `folder` proposing `proposed` (a whole path).
    void append(std::string_view folder, std::string_view name, std::string_view proposed, ItemKind kind,
                MissingFact missing);
    // Every entry of `other`, after those of this store.
    void append(const EntryStore& other);
    void set(std::size_t row, const ListEntry& entry);
    void setProposed(std::size_t row, std::string_view proposed, MissingFact missing);
    void swapRows(std::size_t row1, std::size_t row2) { std::swap(rows_[row1], rows_[row2]); }
    // Puts the entry of row `order[i]` at row i.
    void reorder(const std::vector<std::size_t>& order);
    // Removes the rows of `rows` (ascending, unique).
    void remove(const std::vector<int>& rows);
    void erase(std::size_t first, std::size_t end);
    void clear() { *this = EntryStore(); }

    // Bytes held for the entries, for measurements.
    std::size_t bytes() const;

private:
    // A proposed name equal to the current one.
    static constexpr std::uint32_t kSame = UINT32_MAX;

    struct Row {
        std::uint32_t folder = 0;
        std::uint32_t name = 0;  // offset in names_
        std::uint32_t nameSize = 0;
        std::uint32_t proposedFolder = 0;
        std::uint32_t proposed = 0;  // offset in proposals_
        std::uint32_t proposedSize = kSame;
        ItemKind kind = ItemKind::File;
        MissingFact missing = MissingFact::None;
    };

    std::uint32_t folderOf(std::string_view folder);
    void setName(Row& row, std::string_view name);
    void setProposedOf(Row& row, std::string_view proposed);
    // Drops the bytes no row uses any more once they outweigh those in use.
    void compactNames();
    void compactProposals();

    std::vector<Row> rows_;
    std::deque<std::string> folders_;  // a deque: the index keeps views of them
    std::unordered_map<std::string_view, std::uint32_t, PathHash> folderIndex_;
    std::uint32_t lastFolder_ = UINT32_MAX;  // the folder found last, which the next entry usually shares
    std::string names_;
    std::string proposals_;
    std::size_t deadNames_ = 0;
    std::size_t deadProposals_ = 0;
};

}  // namespace kestrix::session
