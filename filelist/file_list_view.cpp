#include "filelist/file_list_view.h"

#include <algorithm>

#include <QAccessible>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include "session/entry_list.h"

using kestrix::session::EntryList;

FileListView::FileListView(QWidget* parent) : QListView(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

QByteArray FileListView::dragToken() const {
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(this));
}

QMimeData* FileListView::selectionDragData() const {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(EntryList::RowsMimeType), dragToken());
    return data;
}

bool FileListView::isOwnDrag(const QMimeData* data) const {
    return data && data->data(QString::fromLatin1(EntryList::RowsMimeType)) == dragToken();
}

// Every row has the size the delegate gives it from the view alone, whatever
// it shows: a change of what rows show moves no row, and only the changed
// rows on screen need painting again. (The list view would lay out every row
// of the list anew, and the item view find the place of every changed row, on
// each keystroke into an option.)
void FileListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    const int height = viewport()->height();
    const QModelIndex firstShown = isVisible() ? indexAt(QPoint(1, 1)) : QModelIndex();
    if (!firstShown.isValid() || !topLeft.isValid() || !bottomRight.isValid()) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QModelIndex lastShown = indexAt(QPoint(1, height - 1));
    const int first = std::max(topLeft.row(), firstShown.row());
    const int last =
        std::min(bottomRight.row(), lastShown.isValid() ? lastShown.row() : model()->rowCount() - 1);
    if (first <= last)
        QAbstractItemView::dataChanged(model()->index(first, 0), model()->index(last, 0), roles);
    if (topLeft.row() == first && bottomRight.row() == last) return;
#if QT_CONFIG(accessibility)
    // Readers hear of every changed row, shown or not.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
#endif
}

// Only the token travels: the dropped entries are the selected ones.
void FileListView::startDrag(Qt::DropActions) {
    if (!selectionModel()->hasSelection()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(selectionDragData());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QListView::dragEnterEvent(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
}

void FileListView::dropEvent(QDropEvent* event) {
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    const int row = dropRow(event->position().toPoint());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    emit selectionDropped(row);
}

int FileListView::dropRow(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return model()->rowCount();
    return index.row() + (position.y() > visualRect(index).center().y() ? 1 : 0);
}
