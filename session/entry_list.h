#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractListModel>
#include <QMetaObject>

#include "engine/list_entry.h"
#include "session/entry_store.h"
#include "session/run_prediction.h"

namespace kestrix::session {

// Rows of the list as ranges, first and last row of each.
using RowRanges = std::vector<std::pair<int, int>>;

// The entries of the file list, in display order: only appending, moving,
// reordering as a whole (a sort) and removing change positions. Paths stay
// native bytes; a view converts them to text only to draw them. Entries can
// be dragged within a view (as RowsMimeType); nothing else is dropped on them.
class EntryList : public QAbstractListModel {
    Q_OBJECT

public:
    // ConflictRole: whether the entry's rename is predicted to fail (bool).
    enum Roles { CurrentPathRole = Qt::UserRole + 1, ProposedPathRole, ConflictRole };

    // The type of the data a view drags its selected entries with.
    static constexpr const char* RowsMimeType = "application/x-kestrix-rows";

    explicit EntryList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;

    int count() const { return static_cast<int>(entries_->size()); }
    // The entry of `row`, made whole; the store reads its parts without a copy.
    ListEntry at(int row) const { return entries_->entry(static_cast<size_t>(row)); }
    const EntryStore& store() const { return *entries_; }
    // Every entry made whole (for a run, which takes them once).
    std::vector<ListEntry> entries() const { return entries_->entries(); }
    // The entries as they stand now, for another thread: shared, never
    // changed; the list copies them only when it changes while the snapshot
    // is still held.
    std::shared_ptr<const EntryStore> snapshot() const { return entries_; }

    void append(const ListEntry& entry);
    void append(std::vector<ListEntry> entries);
    void append(EntryStore entries);
    // Puts `entry` in place of the entry at `row` (a view's current item and selection stay).
    void replace(int row, const ListEntry& entry);
    // The same without telling the views; the caller signals the change later.
    void replaceQuietly(int row, const ListEntry& entry) { own().set(static_cast<size_t>(row), entry); }
    // Offers the entries of rows `first` to `last` to `rebuild`, which changes
    // an entry in place and returns true when it did; the changed rows are
    // signalled in contiguous runs rather than one by one.
    using Rebuild = std::function<bool(int row, ListEntry& entry)>;
    void rebuildRows(int first, int last, const Rebuild& rebuild);
    void rebuildWhere(const Rebuild& rebuild) { rebuildRows(0, count() - 1, rebuild); }
    // The same for the rows `touches` picks from the folder and name of
    // their current paths, read in place: a long list whose entries mostly
    // stay is not made whole for it.
    using Touches = std::function<bool(int row, std::string_view folder, std::string_view name)>;
    void rebuildWhere(const Touches& touches, const Rebuild& rebuild);
    // Tells the views of the rows `changed` picks, which were replaced quietly.
    void announceRows(const std::function<bool(int row)>& changed);
    // Offers rows `first` to `last` to `propose`, which writes the row's
    // proposed path over `proposed` and what it lacks over `missing`; the
    // rows whose proposal changes take it and are signalled in runs.
    using Propose = std::function<void(int row, std::string& proposed, MissingFact& missing)>;
    void proposeRows(int first, int last, const Propose& propose);
    // Takes a proposal for every row, made from a snapshot of the list as it
    // stands, in which rows `first` to `last` changed; gives back the ones replaced.
    EntryStore::Proposals adoptProposals(EntryStore::Proposals proposals, int first, int last);
    void swap(int row1, int row2);
    // Puts the entry of row `order[i]` at row i, for every row (`order` is a
    // permutation of the rows); marks, a view's selection and current item
    // move with their entries.
    void reorder(const std::vector<std::size_t>& order);
    void removeRowsAt(const std::vector<int>& rows);  // ascending, unique
    void setEntries(const std::vector<ListEntry>& entries);
    void clear();

    // Each entry's predicted conflict; they move with their entries, and a
    // new entry has none until the next prediction. Setting them signals
    // nothing: whoever sets them repaints.
    const ConflictMark& markAt(int row) const { return marks_[static_cast<size_t>(row)]; }
    void setMarks(std::vector<ConflictMark> marks);

private:
    // The entries, to be changed: a snapshot still held elsewhere keeps the old ones.
    EntryStore& own();
    // Signals the rows of `changed` (ascending) in contiguous runs.
    void signalRows(const std::vector<std::uint32_t>& changed);

    std::shared_ptr<EntryStore> entries_;
    std::vector<ConflictMark> marks_;  // as many as entries
};

// Rows whose entries were replaced quietly, gathered as ranges until the
// views are told of them.
class QuietRows {
public:
    void add(int row);
    // Hands the rows gathered to `tell`, should there be any, and forgets them.
    void tell(const std::function<void(const RowRanges& rows)>& tell);

private:
    RowRanges rows_;
};

// Connections that call `moved` whenever rows of `list` come, go or move (an
// entry changing in place leaves the rows where they are).
std::vector<QMetaObject::Connection> WatchRowsMoving(EntryList& list, const std::function<void()>& moved);

}  // namespace kestrix::session
