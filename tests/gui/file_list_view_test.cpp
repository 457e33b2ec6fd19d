// The file list's view paints again what a change of the list's data shows:
// every changed row on screen, wherever the list is scrolled, and no row off it.
#include "filelist/file_list_view.h"

#include <QAbstractListModel>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kRows = 5'000;

// Rows whose text can change all at once, as a keystroke changes the preview.
class Rows : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : kRows;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return QStringLiteral("%1 %2").arg(index.row()).arg(suffix_);
    }
    void change(int first, int last) {
        suffix_ += QLatin1Char('x');
        emit dataChanged(index(first), index(last));
    }

private:
    QString suffix_;
};

// Collects what of a widget is painted.
class PaintedRegion : public QObject {
public:
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

struct ChangeCase {
    const char* label;
    int scrolledTo;  // the row the view is scrolled to
    int first;       // the changed rows
    int last;
    bool paintsRowsOnScreen;  // whether the rows on screen are painted again
};

// clang-format off
const ChangeCase kChangeCases[] = {
    {"WholeListAtTheTop",       0,          0,         kRows - 1, true},
    {"WholeListInTheMiddle",    2'500,      0,         kRows - 1, true},
    {"WholeListAtTheEnd",       kRows - 1,  0,         kRows - 1, true},
    {"OneRowOnScreen",          2'500,      2'500,     2'500,     true},
    {"RowsBelowTheScreen",      0,          3'000,     kRows - 1, false},
    {"RowsAboveTheScreen",      kRows - 1,  0,         2'000,     false},
};
// clang-format on

class FileListViewPaintTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(FileListViewPaintTest, PaintsTheChangedRowsOnScreenOnly) {
    const ChangeCase& c = GetParam();
    Rows rows;
    FileListView view;
    view.setUniformItemSizes(true);
    view.setModel(&rows);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.scrollTo(rows.index(c.scrolledTo), QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    const QModelIndex top = view.indexAt(QPoint(1, 1));
    QModelIndex bottom = view.indexAt(QPoint(1, view.viewport()->height() - 2));
    // At the end of the list, the last row may stop above the bottom of the view.
    if (!bottom.isValid()) bottom = rows.index(kRows - 1);
    ASSERT_TRUE(top.isValid());

    PaintedRegion painted;
    view.viewport()->installEventFilter(&painted);
    rows.change(c.first, c.last);
    QCoreApplication::processEvents();

    const QModelIndex firstOnScreen = rows.index(std::max(c.first, top.row()));
    const QModelIndex lastOnScreen = rows.index(std::min(c.last, bottom.row()));
    if (c.paintsRowsOnScreen) {
        EXPECT_TRUE(painted.region.contains(view.visualRect(firstOnScreen)));
        EXPECT_TRUE(painted.region.contains(view.visualRect(lastOnScreen)));
    } else {
        EXPECT_TRUE(painted.region.isEmpty());
    }
    view.viewport()->removeEventFilter(&painted);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileListViewPaintTest, testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
