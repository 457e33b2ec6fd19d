/*
 * EntryList is a Qt list model over an EntryStore that it shares through a shared pointer, with
 * the predicted conflict marks in a vector kept beside it. snapshot() hands the same pointer to
 * readers on other threads, so every change goes through own(), which first copies the store
 * whenever anyone else still holds it. Each change also resizes, moves or drops marks_ with its
 * rows and tells the views through insert, remove or reset brackets, dataChanged in contiguous
 * runs, or a layout change. QuietRows and WatchRowsMoving help callers that batch quiet
 * replacements or must react to rows moving.
 */
#include "session/entry_list.h"

#include <algorithm>

#include <QFile>

namespace kestrix::session {

EntryList::EntryList(QObject* parent)
    : QAbstractListModel(parent), entries_(std::make_shared<EntryStore>()) {}

EntryStore& EntryList::own() {
    // A use count above one means a snapshot is still out; copying here keeps the holder's entries
    // unchanged while this list edits its own copy.
    if (entries_.use_count() > 1) entries_ = std::make_shared<EntryStore>(*entries_);
    return *entries_;
}

int EntryList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant EntryList::data(const QModelIndex& index, int role) const {
    // The row check guards against a view asking for a row that has just been removed.
    if (!index.isValid() || index.row() >= count()) return {};
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // Paths are native bytes; QFile::decodeName turns them into text only for drawing.
            return QFile::decodeName(QByteArray::fromStdString(entries_->current(row)));
        case Qt::ToolTipRole: {
            const ListEntry entry = at(index.row());
            QString tip = QFile::decodeName(QByteArray::fromStdString(entry.current)) +
                          QStringLiteral("\n→ ") +
                          QFile::decodeName(QByteArray::fromStdString(entry.proposed));
            const ConflictMark& mark = markAt(index.row());
            // The reason line is added only when the row's mark predicts a failure.
            if (mark.failing()) {
                tip += QStringLiteral("\nNie uda się zmienić nazwy: ") +
                       QString::fromStdString(ConflictReason(mark, entry));
            }
            return tip;
        }
        case ConflictRole:
            return markAt(index.row()).failing();
        case CurrentPathRole:
            // The path roles hand out the raw bytes, not decoded text, so a caller gets the exact
            // path back.
            return QByteArray::fromStdString(entries_->current(row));
        case ProposedPathRole:
            return QByteArray::fromStdString(entries_->proposed(row));
        default:
            return {};
    }
}

Qt::ItemFlags EntryList::flags(const QModelIndex& index) const {
    // Dropped entries go between rows, never onto one.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

QStringList EntryList::mimeTypes() const { return {QString::fromLatin1(RowsMimeType)}; }

Qt::DropActions EntryList::supportedDropActions() const { return Qt::MoveAction; }

void EntryList::append(const ListEntry& entry) {
    beginInsertRows({}, count(), count());
    own().append(entry);
    // The new row gets a default mark and keeps it until the next prediction sets the marks.
    marks_.resize(entries_->size());
    endInsertRows();
}

// The entries go into one store first, so the views see a single insertion rather than one per
// entry.
void EntryList::append(std::vector<ListEntry> entries) {
    EntryStore store;
    store.reserve(entries.size());
    for (const ListEntry& entry : entries) store.append(entry);
    append(std::move(store));
}

void EntryList::append(EntryStore entries) {
    // Returning on empty input matters: beginInsertRows with a last row before the first is not a
    // valid range.
    if (entries.empty()) return;
    // With 10 rows and 3 new entries, this announces rows 10 to 12.
    beginInsertRows({}, count(), count() + static_cast<int>(entries.size()) - 1);
    EntryStore& own = this->own();
    if (own.empty()) {
        own = std::move(entries);  // a first adding needs no second store
    } else {
        // Appending another store re-interns its folders into this store's folder table.
        own.append(entries);
    }
    marks_.resize(own.size());
    endInsertRows();
}

void EntryList::replace(int row, const ListEntry& entry) {
    // The mark at the row is left as it was; it changes only with the next prediction.
    own().set(static_cast<size_t>(row), entry);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void EntryList::rebuildRows(int first, int last, const Rebuild& rebuild) {
    // The range is clamped: with 5 rows, first -3 and last 100 become 0 and 4. On an empty list
    // last becomes -1 and nothing runs.
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last) return;
    std::vector<std::uint32_t> changed;
    for (int row = first; row <= last; ++row) {
        ListEntry entry = entries_->entry(static_cast<size_t>(row));
        // own() runs only after rebuild reports a change, so a pass that changes nothing never
        // copies a shared store.
        if (!rebuild(row, entry)) continue;
        own().set(static_cast<size_t>(row), entry);
        changed.push_back(static_cast<std::uint32_t>(row));
    }
    signalRows(changed);
}

void EntryList::rebuildWhere(const Touches& touches, const Rebuild& rebuild) {
    std::vector<std::uint32_t> changed;
    for (int row = 0; row < count(); ++row) {
        const auto at = static_cast<size_t>(row);
        // The folder and name are read as views into the store, so unpicked rows cost no string
        // building.
        if (!touches(row, entries_->folder(at), entries_->name(at))) continue;
        ListEntry entry = entries_->entry(at);
        if (!rebuild(row, entry)) continue;
        own().set(at, entry);
        changed.push_back(static_cast<std::uint32_t>(row));
    }
    signalRows(changed);
}

void EntryList::announceRows(const std::function<bool(int row)>& changed) {
    std::vector<std::uint32_t> rows;
    for (int row = 0; row < count(); ++row) {
        if (changed(row)) rows.push_back(static_cast<std::uint32_t>(row));
    }
    signalRows(rows);
}

void EntryList::proposeRows(int first, int last, const Propose& propose) {
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last) return;
    std::vector<std::uint32_t> changed;
    // One buffer serves every row; propose writes over whatever the row before left in it.
    std::string proposed;
    for (int row = first; row <= last; ++row) {
        const auto at = static_cast<size_t>(row);
        MissingFact missing = entries_->missing(at);
        propose(row, proposed, missing);
        // A row whose missing fact and proposed path both match what the store already holds is
        // skipped without own() or a signal.
        if (missing == entries_->missing(at) && entries_->proposes(at, proposed)) continue;
        own().setProposed(at, proposed, missing);
        changed.push_back(static_cast<std::uint32_t>(row));
    }
    signalRows(changed);
}

EntryStore::Proposals EntryList::adoptProposals(EntryStore::Proposals proposals, int first, int last) {
    // The proposals are swapped in whole, without per-row checks; the marks stay as they were.
    EntryStore::Proposals replaced = own().adopt(std::move(proposals));
    if (first <= last) emit dataChanged(index(first), index(last));
    return replaced;
}

void EntryList::signalRows(const std::vector<std::uint32_t>& changed) {
    // Changed rows {2, 3, 4, 7} give two signals: rows 2 to 4, then row 7.
    for (size_t i = 0; i < changed.size();) {
        size_t end = i + 1;
        while (end < changed.size() && changed[end] == changed[end - 1] + 1) ++end;
        emit dataChanged(index(static_cast<int>(changed[i])), index(static_cast<int>(changed[end - 1])));
        i = end;
    }
}

void EntryList::swap(int row1, int row2) {
    if (row1 == row2) return;
    own().swapRows(static_cast<size_t>(row1), static_cast<size_t>(row2));
    // The marks are swapped with the entries, since they belong to the entries and not to the
    // positions.
    std::swap(marks_[static_cast<size_t>(row1)], marks_[static_cast<size_t>(row2)]);
    // The signal covers every row between the two, including rows that did not change.
    emit dataChanged(index(std::min(row1, row2)), index(std::max(row1, row2)));
}

void EntryList::reorder(const std::vector<std::size_t>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    own().reorder(order);
    std::vector<ConflictMark> marks(marks_.size());
    std::vector<int> newRow(order.size());
    // newRow is the inverse permutation: with order {2, 0, 1}, new row 0 takes old row 2, so
    // newRow becomes {1, 2, 0}, which maps each old row to its new place.
    for (std::size_t row = 0; row < order.size(); ++row) {
        marks[row] = marks_[order[row]];
        newRow[order[row]] = static_cast<int>(row);
    }
    marks_ = std::move(marks);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    // Persistent indexes, such as a view's selection and current item, follow their entries
    // through newRow.
    for (const QModelIndex& old : from) to.append(index(newRow[static_cast<std::size_t>(old.row())]));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void EntryList::removeRowsAt(const std::vector<int>& rows) {
    // Many scattered rows: one pass and one reset instead of an erase per run.
    if (rows.size() > 64) {
        // The marks are filtered in the same single merge over the ascending rows that the store
        // uses.
        beginResetModel();
        own().remove(rows);
        size_t kept = 0;
        size_t next = 0;
        for (size_t row = 0; row < marks_.size(); ++row) {
            if (next < rows.size() && static_cast<size_t>(rows[next]) == row) {
                ++next;
                continue;
            }
            marks_[kept++] = marks_[row];
        }
        marks_.resize(kept);
        endResetModel();
        return;
    }
    // Remove contiguous runs from the end so earlier row numbers stay valid.
    size_t i = rows.size();
    // Runs are found from the back: for rows {1, 2, 5}, row 5 is removed first and then rows 1 to
    // 2, so earlier row numbers are still right when their turn comes.
    while (i > 0) {
        const int last = rows[i - 1];
        int first = last;
        --i;
        while (i > 0 && rows[i - 1] == first - 1) {
            first = rows[i - 1];
            --i;
        }
        beginRemoveRows({}, first, last);
        own().erase(static_cast<size_t>(first), static_cast<size_t>(last) + 1);
        marks_.erase(marks_.begin() + first, marks_.begin() + last + 1);
        endRemoveRows();
    }
}

void EntryList::setEntries(const std::vector<ListEntry>& entries) {
    beginResetModel();
    // A new store replaces the pointer instead of going through own(), so snapshots keep the old
    // one and nothing is copied.
    auto store = std::make_shared<EntryStore>();
    store->reserve(entries.size());
    for (const ListEntry& entry : entries) store->append(entry);
    entries_ = std::move(store);
    // Every mark is reset to the default, since no prediction covers the new entries yet.
    marks_.assign(entries_->size(), ConflictMark{});
    endResetModel();
}

void EntryList::clear() { setEntries({}); }

void EntryList::setMarks(std::vector<ConflictMark> marks) {
    marks_ = std::move(marks);
    // A marks vector of the wrong length is cut or padded with default marks, so markAt stays in
    // range for every row.
    marks_.resize(entries_->size());
}

void QuietRows::add(int row) {
    // A row directly after the last range extends it: adding 3, 4, 5 and 9 gives (3, 5) and (9,
    // 9). A row out of order starts a new range.
    if (!rows_.empty() && rows_.back().second == row - 1) {
        rows_.back().second = row;
    } else {
        rows_.emplace_back(row, row);
    }
}

void QuietRows::tell(const std::function<void(const RowRanges& rows)>& tell) {
    if (rows_.empty()) return;
    // The ranges are cleared only after tell returns, so each batch is handed on once.
    tell(rows_);
    rows_.clear();
}

std::vector<QMetaObject::Connection> WatchRowsMoving(EntryList& list, const std::function<void()>& moved) {
    // dataChanged is not among these: rows changing in place do not call moved. The connections
    // are returned so the caller can disconnect them.
    return {
        QObject::connect(&list, &EntryList::rowsInserted, moved),
        QObject::connect(&list, &EntryList::rowsRemoved, moved),
        QObject::connect(&list, &EntryList::rowsMoved, moved),
        QObject::connect(&list, &EntryList::layoutChanged, moved),
        QObject::connect(&list, &EntryList::modelReset, moved),
    };
}

}  // namespace kestrix::session
