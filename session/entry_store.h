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
    // The proposals of every entry, in a column of their own, so that a
    // worker can make a whole new one from a snapshot and the list take it
    // at once. A proposal holds its name where it stays in the entry's
    // folder, the whole path otherwise, nothing where it is the current path.
    class Proposals {
    public:
        std::size_t size() const { return items_.size(); }
        // Empties the column, keeping its room for the next one.
        void clear();
        void reserve(std::size_t rows) { items_.reserve(rows); }
        // Appends the proposal `proposed` of an entry whose current path is `folder` + `name`.
        void append(std::string_view folder, std::string_view name, std::string_view proposed,
                    MissingFact missing);
        // The same of the proposed name `proposedName` in the entry's own folder (no '/' in it).
        void appendName(std::string_view name, std::string_view proposedName, MissingFact missing);

    private:
        friend class EntryStore;
        static constexpr std::uint32_t kSame = UINT32_MAX;
        struct Item {
            std::uint32_t offset = 0;  // in text_
            std::uint32_t size = kSame;
            MissingFact missing = MissingFact::None;
            bool whole = false;  // text_ holds the whole path, in another folder
        };

        std::string_view text(const Item& item) const { return {text_.data() + item.offset, item.size}; }
        void set(std::size_t row, std::string_view folder, std::string_view name, std::string_view proposed,
                 MissingFact missing);
        // The form of `proposed` for an entry at `folder` + `name`: kSame, its name or the whole path.
        static Item formOf(std::string_view folder, std::string_view name, std::string_view proposed,
                           std::string_view& kept);
        void compact();

        std::vector<Item> items_;
        std::string text_;
        std::size_t dead_ = 0;  // bytes of text_ no item uses
    };

    EntryStore() = default;
    EntryStore(const EntryStore& other);
    EntryStore& operator=(const EntryStore& other);
    EntryStore(EntryStore&&) noexcept = default;
    EntryStore& operator=(EntryStore&&) noexcept = default;

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    void reserve(std::size_t rows) {
        rows_.reserve(rows);
        proposals_.reserve(rows);
    }
    // Gives back the room kept for growth (once a long adding is over).
    void shrinkToFit();

    // The current path's folder part (ending with '/', or empty) and name.
    std::string_view folder(std::size_t row) const { return folders_[rows_[row].folder]; }
    std::string_view name(std::size_t row) const {
        const Row& r = rows_[row];
        return {names_.data() + r.name, r.nameSize};
    }
    // The same of the proposed path, from this store's proposals or from `proposals` (of as many rows).
    std::string_view proposedFolder(std::size_t row) const { return proposedFolder(row, proposals_); }
    std::string_view proposedName(std::size_t row) const { return proposedName(row, proposals_); }
    std::string_view proposedFolder(std::size_t row, const Proposals& proposals) const {
        const Proposals::Item& item = proposals.items_[row];
        if (item.size == Proposals::kSame || !item.whole) return folder(row);
        return FolderOf(proposals.text(item));
    }
    std::string_view proposedName(std::size_t row, const Proposals& proposals) const {
        const Proposals::Item& item = proposals.items_[row];
        if (item.size == Proposals::kSame) return name(row);
        return item.whole ? NameOf(proposals.text(item)) : proposals.text(item);
    }
    // Stands for the current paths of the entries, their kinds and order:
    // any change of these gives a value never seen before, while a change of
    // proposals keeps it; a copy has the value of what it copies.
    std::uint64_t layout() const { return layout_; }
    // The index of the folder of the current path: equal indexes, equal folders.
    std::uint32_t folderIndex(std::size_t row) const { return rows_[row].folder; }
    // Whether the proposed path is the current one.
    bool unchanged(std::size_t row) const { return proposals_.items_[row].size == Proposals::kSame; }
    ItemKind kind(std::size_t row) const { return rows_[row].kind; }
    MissingFact missing(std::size_t row) const { return proposals_.items_[row].missing; }
    MissingFact missing(std::size_t row, const Proposals& proposals) const {
        return proposals.items_[row].missing;
    }

    // The paths made whole, written over `path` (its room reused).
    void current(std::size_t row, std::string& path) const;
    void proposed(std::size_t row, std::string& path) const;
    std::string current(std::size_t row) const;
    std::string proposed(std::size_t row) const;
    // Whether the proposed path is `path`, in this store's proposals or in `proposals`.
    bool proposes(std::size_t row, std::string_view path) const { return proposes(row, path, proposals_); }
    bool proposes(std::size_t row, std::string_view path, const Proposals& proposals) const;
    // Whether the proposed path is the entry's folder followed by `name` (no '/' in it).
    bool proposesName(std::size_t row, std::string_view name) const {
        const Proposals::Item& item = proposals_.items_[row];
        if (item.size == Proposals::kSame) return name == this->name(row);
        return !item.whole && proposals_.text(item) == name;
    }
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
    // Takes `proposals` (one for every row) in place of its own, which it gives back.
    Proposals adopt(Proposals proposals);
    void swapRows(std::size_t row1, std::size_t row2) {
        relaid();
        std::swap(rows_[row1], rows_[row2]);
        std::swap(proposals_.items_[row1], proposals_.items_[row2]);
    }
    // Puts the entry of row `order[i]` at row i.
    void reorder(const std::vector<std::size_t>& order);
    // Removes the rows of `rows` (ascending, unique).
    void remove(const std::vector<int>& rows);
    void erase(std::size_t first, std::size_t end);
    void clear() { *this = EntryStore(); }

    // The rows, ascending, of the entries whose paths are both those of an
    // earlier entry (read in place: a long list is not made whole for it).
    std::vector<std::size_t> duplicateRows() const;

    // Bytes held for the entries, for measurements.
    std::size_t bytes() const;

private:
    struct Row {
        std::uint32_t folder = 0;
        std::uint32_t name = 0;  // offset in names_
        std::uint32_t nameSize = 0;
        ItemKind kind = ItemKind::File;
    };

    static std::string_view FolderOf(std::string_view path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    }
    static std::string_view NameOf(std::string_view path) { return path.substr(FolderOf(path).size()); }

    std::uint32_t folderOf(std::string_view folder);
    void relaid();
    void setName(Row& row, std::string_view name);
    // Drops the bytes no row uses any more once they outweigh those in use.
    void compactNames();

    std::vector<Row> rows_;
    Proposals proposals_;              // by row
    std::deque<std::string> folders_;  // a deque: the index keeps views of them
    std::unordered_map<std::string_view, std::uint32_t, PathHash> folderIndex_;
    std::uint32_t lastFolder_ = UINT32_MAX;  // the folder found last, which the next entry usually shares
    std::string names_;
    std::size_t deadNames_ = 0;
    std::uint64_t layout_ = 0;
};

}  // namespace kestrix::session
