// Putting the file list in order and picking entries in it: sorting and
// dragging (numbering and conflict marks follow the new order), the
// selections of the list's menu, and the width of zero-padded numbers once
// entries are added.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "filelist/file_list_view.h"
#include "gui_fixture.h"
#include "media_files.h"
#include "ui/mask_dialog.h"

namespace {

// Checks how the main window orders and picks entries in its file list. Each test sets the naming
// options first, adds files, then triggers menu actions by object name. After each action it
// compares the list as one "name=proposed" string, or compares the conflict-marked and selected
// rows. The fixture's trigger waits until no date read is running, so sorting by date taken
// finishes before any check. The parameterised suites below derive from this fixture and read
// their cases from the tables next to them.
class ListOrderTest : public GuiTest {
protected:
    // Numbers from 1 at the start of every name.
    void numberFromOne() {
        // The expected lists in this file, such as "K=1K", show the effect of these three
        // settings: an unpadded number is put in front of the old name.
        check("CheckBox7");
        type("Edit8", QStringLiteral("1"));
        check("RadioButton7");
    }

    // A file of `size` bytes, last modified at `seconds` after the epoch.
    void makeFile(const std::string& name, int size, std::int64_t seconds) {
        // The base class needs its qualified name, because this two-argument overload hides the
        // base's makeFile. The content is `size` copies of 'x', so the file is exactly that many
        // bytes, which the size sort relies on.
        GuiTest::makeFile(name, std::string(static_cast<size_t>(size), 'x'));
        // Element 0 is the access time and element 1 the modification time. Both are set, so only
        // the modification time matters to the sort.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        // A fatal assertion here only leaves this helper. The calling test goes on, but it is
        // still marked as failed.
        ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    }

    void trigger(const char* name) {
        // Actions are found by their object names as they stand. A name that is not found fails
        // with that name printed.
        auto* action = mainWindow->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        // Every trigger waits on this, even for actions that read no dates. This keeps the list
        // stable before it is compared.
        action->trigger();
        // Sorting by the date taken reads the dates first, with the window going on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->metadataRead() == nullptr; }));
    }

    // Each entry as "<name>=<proposed name>", separated by spaces.
    std::string list() const {
        // Example: current "/…/IMG_2.jpg" with proposed "/…/2IMG_2.jpg" gives
        // "IMG_2.jpg=2IMG_2.jpg". A path without '/' gives npos+1, which is 0, so the whole string
        // is kept.
        std::string result;
        for (const auto& entry : session->entryList().entries()) {
            if (!result.empty()) result += ' ';
            result += entry.current.substr(entry.current.rfind('/') + 1) + "=" +
                      entry.proposed.substr(entry.proposed.rfind('/') + 1);
        }
        return result;
    }

    std::vector<int> markedRows() const {
        std::vector<int> rows;
        // A row counts as marked only when its mark reports failing(). The conflict tests compare
        // against these row numbers.
        for (int row = 0; row < session->entryCount(); ++row)
            if (session->entryList().markAt(row).failing()) rows.push_back(row);
        return rows;
    }

    void waitForMarks() {
        // The marks are worked out with the window still running, so the test polls for up to five
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return session->conflictsSettled(); }, 5000));
        // Events posted as the marks settled are handled before the test reads the marks.
        QCoreApplication::processEvents();
    }
};

// --- Sorting.

TEST_F(ListOrderTest, MenusOfSortingAndSelecting) {
    auto captions = [](const QMenu* menu) {
        QStringList texts;
        // Separators become "-", so the whole layout of a menu is compared as one list, including
        // where the separator sits.
        for (const QAction* action : menu->actions()) texts << (action->isSeparator() ? "-" : action->text());
        return texts;
    };
    EXPECT_EQ(mainWindow->sortMenu->title(), QStringLiteral("Sortuj"));
    EXPECT_EQ(captions(mainWindow->sortMenu),
              (QStringList{"według nazwy", "według daty modyfikacji", "według daty wykonania zdjęcia",
                           "według rozmiaru", "według rozszerzenia", "-", "Odwróć kolejność"}));
    EXPECT_EQ(mainWindow->selectMenu->title(), QStringLiteral("Zaznacz"));
    EXPECT_EQ(captions(mainWindow->selectMenu),
              (QStringList{"według maski…", "ukryte", "foldery", "z konfliktem", "wszystko",
                           "odwróć zaznaczenie"}));
    // The list's select-all action carries Ctrl+A. CtrlASelectsAllInTheList below checks that it
    // works from the list.
    EXPECT_EQ(mainWindow->selectAllAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
}

// Each case triggers its actions in turn on the same five files and compares the result with
// `after`.
struct SortCase {
    const char* label;
    std::vector<const char*> actions;  // triggered in turn
    const char* after;
};

// The files, added in this order: name, size, modification time; the dates
// taken come from the reader the test sets.
// clang-format off
const SortCase kSortCases[] = {
    {"ByName", {"wedugnazwy1"},
     "Ąkra.txt=1Ąkra.txt IMG_2.jpg=2IMG_2.jpg IMG_10.jpg=3IMG_10.jpg zebra.JPG=4zebra.JPG Żaba.png=5Żaba.png"},
    {"ByNameAgainDescends", {"wedugnazwy1", "wedugnazwy1"},
     "Żaba.png=1Żaba.png zebra.JPG=2zebra.JPG IMG_10.jpg=3IMG_10.jpg IMG_2.jpg=4IMG_2.jpg Ąkra.txt=5Ąkra.txt"},
    {"ByNameThirdTimeAscends", {"wedugnazwy1", "wedugnazwy1", "wedugnazwy1"},
     "Ąkra.txt=1Ąkra.txt IMG_2.jpg=2IMG_2.jpg IMG_10.jpg=3IMG_10.jpg zebra.JPG=4zebra.JPG Żaba.png=5Żaba.png"},
    {"BySize", {"wedugrozmiaru1"},
     "IMG_2.jpg=1IMG_2.jpg Żaba.png=2Żaba.png IMG_10.jpg=3IMG_10.jpg zebra.JPG=4zebra.JPG Ąkra.txt=5Ąkra.txt"},
    {"ByModificationTime", {"wedugdatymodyfikacji1"},
     "Żaba.png=1Żaba.png IMG_10.jpg=2IMG_10.jpg IMG_2.jpg=3IMG_2.jpg zebra.JPG=4zebra.JPG Ąkra.txt=5Ąkra.txt"},
    {"ByExtensionKeepsOrderWithinOne", {"wedugrozszerzenia1"},
     "zebra.JPG=1zebra.JPG IMG_10.jpg=2IMG_10.jpg IMG_2.jpg=3IMG_2.jpg Żaba.png=4Żaba.png Ąkra.txt=5Ąkra.txt"},
    {"ByDateTakenUndatedLastByName", {"wedugdatywykonaniazdjcia1"},
     "zebra.JPG=1zebra.JPG IMG_2.jpg=2IMG_2.jpg IMG_10.jpg=3IMG_10.jpg Ąkra.txt=4Ąkra.txt Żaba.png=5Żaba.png"},
    {"ByDateTakenAgainUndatedStillLast", {"wedugdatywykonaniazdjcia1", "wedugdatywykonaniazdjcia1"},
     "IMG_10.jpg=1IMG_10.jpg IMG_2.jpg=2IMG_2.jpg zebra.JPG=3zebra.JPG Ąkra.txt=4Ąkra.txt Żaba.png=5Żaba.png"},
    {"Reversed", {"Odwrkolejno1"},
     "Ąkra.txt=1Ąkra.txt IMG_2.jpg=2IMG_2.jpg Żaba.png=3Żaba.png IMG_10.jpg=4IMG_10.jpg zebra.JPG=5zebra.JPG"},
    {"NameThenReversedThenNameAscends", {"wedugnazwy1", "Odwrkolejno1", "wedugnazwy1"},
     "Ąkra.txt=1Ąkra.txt IMG_2.jpg=2IMG_2.jpg IMG_10.jpg=3IMG_10.jpg zebra.JPG=4zebra.JPG Żaba.png=5Żaba.png"},
};
// clang-format on

class SortTest : public ListOrderTest, public testing::WithParamInterface<SortCase> {};

TEST_P(SortTest, RenumbersInTheNewOrder) {
    numberFromOne();
    // Sizes 4,3,2,1,5 and times 4000,2000,1000,3000,5000 make BySize give IMG_2, Żaba, IMG_10,
    // zebra, Ąkra. ByModificationTime gives Żaba, IMG_10, IMG_2, zebra, Ąkra.
    makeFile("zebra.JPG", 4, 4000);
    makeFile("IMG_10.jpg", 3, 2000);
    makeFile("Żaba.png", 2, 1000);
    makeFile("IMG_2.jpg", 1, 3000);
    makeFile("Ąkra.txt", 5, 5000);
    // This order of adding is what Reversed turns round: Ąkra, IMG_2, Żaba, IMG_10, zebra.
    for (const char* name : {"zebra.JPG", "IMG_10.jpg", "Żaba.png", "IMG_2.jpg", "Ąkra.txt"}) {
        session->addPath(path(name));
    }
    // The reader answers one optional per path, in the order of the paths given. Here zebra (2023)
    // comes before IMG_2 (09:00) and IMG_10 (10:31). Ąkra and Żaba get no date, so they go last
    // and are ordered by name between themselves.
    session->setDatesTakenReader([this](const std::vector<std::string>& paths) {
        std::vector<std::optional<std::string>> dates;
        for (const std::string& item : paths) {
            if (item == path("IMG_10.jpg")) {
                dates.emplace_back("2024:07:15 10:31:02");
            } else if (item == path("IMG_2.jpg")) {
                dates.emplace_back("2024:07:15 09:00:00");
            } else if (item == path("zebra.JPG")) {
                dates.emplace_back("2023:01:01 00:00:00");
            } else {
                dates.emplace_back(std::nullopt);
            }
        }
        // The reader returns an engaged optional here. StoppedReadingOfDatesLeavesTheOrder returns
        // an empty one, standing for a read that was stopped.
        return std::optional(dates);
    });

    for (const char* action : GetParam().actions) trigger(action);

    // Every action renumbers from 1 in the new order. In ByName, IMG_2 before IMG_10 shows that
    // digits compare as numbers, and IMG before zebra shows that case is ignored.
    EXPECT_EQ(list(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SortTest, testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ListOrderTest, SortsRealPhotosByTheDateTheyWereTakenUndatedLast) {
    numberFromOne();
    // These are real JPEGs, so the dates come through the program's own reader rather than one the
    // test sets.
    media::MakeJpeg(path("late.jpg"), {{"Exif.Photo.DateTimeOriginal", "2024:07:15 10:31:02"}});
    media::MakeJpeg(path("a_none.jpg"));
    media::MakeJpeg(path("early.jpg"), {{"Exif.Photo.DateTimeOriginal", "2019:03:01 08:00:00"}});
    // mid.jpg has no DateTimeOriginal, yet it sorts between 2019 and 2024. Both of its tags would
    // put it there, so this test does not show which tag is used.
    media::MakeJpeg(path("mid.jpg"), {{"Exif.Image.DateTime", "2020:01:01 00:00:00"},
                                      {"Exif.Photo.DateTimeDigitized", "2021:05:05 12:00:00"}});
    for (const char* name : {"late.jpg", "a_none.jpg", "early.jpg", "mid.jpg"}) session->addPath(path(name));
    trigger("wedugdatywykonaniazdjcia1");
    // a_none.jpg comes first by name, yet it goes last because it has no date.
    EXPECT_EQ(list(), "early.jpg=1early.jpg mid.jpg=2mid.jpg late.jpg=3late.jpg a_none.jpg=4a_none.jpg");
}

TEST_F(ListOrderTest, StoppedReadingOfDatesLeavesTheOrder) {
    numberFromOne();
    for (const char* name : {"b", "a"}) session->addPath(path(name));
    int asked = 0;
    session->setDatesTakenReader([&](const std::vector<std::string>& paths) {
        // This records how many paths were asked for, to show that the reader was called for both
        // entries before it gave up.
        asked = static_cast<int>(paths.size());
        return std::optional<std::vector<std::optional<std::string>>>();
    });
    trigger("wedugdatywykonaniazdjcia1");
    EXPECT_EQ(asked, 2);
    // With no dates the order b, a and its numbers stay as they were.
    EXPECT_EQ(list(), "b=1b a=2a");
}

// Dates read while the user changed the list belong to another list.
TEST_F(ListOrderTest, DatesReadWhileTheListChangedAreNotUsed) {
    numberFromOne();
    for (const char* name : {"b", "a"}) session->addPath(path(name));
    session->setDatesTakenReader([&](const std::vector<std::string>&) {
        // The reader selects a row and triggers another action while the sort's read is still
        // running, so the list changes under the read.
        selectRows({1});
        trigger("Przesudogry1");
        return std::optional(std::vector<std::optional<std::string>>{std::nullopt, "2024:01:01 00:00:00"});
    });
    trigger("wedugdatywykonaniazdjcia1");
    EXPECT_EQ(list(), "a=1a b=2b");
}

// The numbering changed while the dates were read: the list then holds its
// entries anew, and the old ones are gone once nobody holds them. The
// undated entries still follow their names.
TEST_F(ListOrderTest, UndatedFollowTheirNamesAfterTheListTookNewEntries) {
    numberFromOne();
    for (const char* name : {"zzzzzzzzzzzzzzzzzzzzzzzz_b.txt", "aaaaaaaaaaaaaaaaaaaaaaaa_a.txt"})
        session->addPath(path(name));
    session->setDatesTakenReader([&](const std::vector<std::string>&) {
        // The snapshot is held across the change of the numbering start and released before the
        // reader returns.
        auto held = session->entryList().snapshot();
        type("Edit8", QStringLiteral("5"));
        held.reset();
        return std::optional(std::vector<std::optional<std::string>>{std::nullopt, std::nullopt});
    });
    trigger("wedugdatywykonaniazdjcia1");
    // Both entries are undated, so they follow their names: a before z. The new start of 5 shows
    // in both numbers.
    EXPECT_EQ(list(),
              "aaaaaaaaaaaaaaaaaaaaaaaa_a.txt=5aaaaaaaaaaaaaaaaaaaaaaaa_a.txt "
              "zzzzzzzzzzzzzzzzzzzzzzzz_b.txt=6zzzzzzzzzzzzzzzzzzzzzzzz_b.txt");
}

// A list with an entry added since its last sort is no longer in that order:
// the same sort goes up again.
TEST_F(ListOrderTest, SortAfterAddingAscendsAgain) {
    numberFromOne();
    for (const char* name : {"b", "c"}) session->addPath(path(name));
    // The first sort by name ascends, giving b, c.
    trigger("wedugnazwy1");
    session->addPath(path("a"));
    // After "a" is added, a repeated sort ascends again instead of descending, as it would for an
    // unchanged list (see ByNameAgainDescends).
    trigger("wedugnazwy1");
    EXPECT_EQ(list(), "a=1a b=2b c=3c");
}

// Renaming "a" to "a1" fails while "a1" is still there, not once it has gone.
TEST_F(ListOrderTest, ConflictMarksFollowTheSortedOrder) {
    // These settings append "1" to each name, as the expected "a=a1" shows.
    check("CheckBox9");
    type("Edit3", QStringLiteral("1"));
    check("RadioButton5");
    makeFile("a1", 1, 1000);
    makeFile("a", 1, 1000);
    session->addPath(path("a1"));
    session->addPath(path("a"));
    waitForMarks();
    // In the order a1, a, a1 is renamed to a11 before a takes its name a1, so there is no
    // conflict.
    ASSERT_EQ(markedRows(), std::vector<int>{});
    selectRows({1});

    trigger("wedugnazwy1");
    waitForMarks();
    // In the order a, a1, the entry a wants the name a1 while a1 still exists, so row 0 is marked.
    EXPECT_EQ(list(), "a=a1 a1=a11");
    EXPECT_EQ(markedRows(), std::vector<int>{0});
    // The selection moved with its entry.
    EXPECT_EQ(selectedRows(), std::vector<int>{0});

    trigger("wedugnazwy1");
    waitForMarks();
    // The second sort by name descends, giving back a1, a, and the mark goes away.
    EXPECT_EQ(list(), "a1=a11 a=a1");
    EXPECT_EQ(markedRows(), std::vector<int>{});
}

// --- Dragging within the list.

struct DragCase {
    // A case drops the `selected` rows onto a row and gives the expected list and selection
    // afterwards.
    const char* label;
    std::vector<int> selected;
    int dropOn;      // the row the drop lands on
    bool lowerHalf;  // in the lower half of that row
    const char* after;
    std::vector<int> selectedAfter;
};

// clang-format off
const DragCase kDragCases[] = {
    {"BlockUp", {3, 4}, 1, false, "K=1K N=2N O=3O L=4L M=5M", {1, 2}},
    {"ScatteredDown", {0, 2}, 3, true, "L=1L N=2N K=3K M=4M O=5O", {2, 3}},
    {"ToTheEnd", {0}, 4, true, "L=1L M=2M N=3N O=4O K=5K", {4}},
    {"OntoItselfStays", {2}, 2, false, "K=1K L=2L M=3M N=4N O=5O", {2}},
};
// clang-format on

class DragTest : public ListOrderTest, public testing::WithParamInterface<DragCase> {};

// Example BlockUp: N and O (rows 3 and 4) dropped in the upper half of row 1 go in before L. That
// gives K N O L M, with rows 1 and 2 selected.
TEST_P(DragTest, MovesTheSelectionAsABlock) {
    const DragCase& c = GetParam();
    numberFromOne();
    for (const char* name : {"K", "L", "M", "N", "O"}) session->addPath(path(name));
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow));
    selectRows(c.selected);

    FileListView* view = mainWindow->fileListView;
    const QRect row = view->visualRect(session->entryList().index(c.dropOn));
    // The point is 5 px in from the left and 1 px inside the row's top or bottom edge. This picks
    // which half of the row the drop lands in, so it picks before or after that row.
    const QPoint at(row.left() + 5, c.lowerHalf ? row.bottom() - 1 : row.top() + 1);
    // The drag data is owned here and freed at the end of the test. Both events only point at it.
    const std::unique_ptr<QMimeData> data(view->selectionDragData());
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The events are sent straight to the viewport without a real drag. The drop is only
    // meaningful if the enter event was accepted.
    QApplication::sendEvent(view->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);

    EXPECT_EQ(list(), c.after);
    EXPECT_EQ(selectedRows(), c.selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragTest, testing::ValuesIn(kDragCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Items dragged in from another program are not the list's to move: the view
// leaves them to the window, which takes them to add them; the rows of
// another view are nobody's here.
TEST_F(ListOrderTest, ForeignDragIsLeftToTheWindow) {
    session->addPath(path("K"));
    QWidget* viewport = mainWindow->fileListView->viewport();
    QMimeData uris;
    // A URI list, as a file manager would send, is accepted.
    uris.setData(QStringLiteral("text/uri-list"), QByteArray("file:///tmp/x\r\n"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &uris, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());

    // A second, empty view still makes drag data of the list's own kind. That data is refused here
    // because the rows belong to another view.
    FileListView other;
    const std::unique_ptr<QMimeData> otherData(other.selectionDragData());
    QDragEnterEvent otherEnter(QPoint(5, 5), Qt::MoveAction, otherData.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &otherEnter);
    EXPECT_FALSE(otherEnter.isAccepted());
}

// --- Selecting.

struct SelectCase {
    const char* label;
    const char* action;
    std::vector<int> selectedBefore;
    std::vector<QString> masks;  // typed in turn into the mask dialog; then cancelled
    std::vector<int> selectedAfter;
    std::vector<QString> messages;  // the messages shown
};

const QString kNoMask = QStringLiteral("Nie podano żadnej maski. Wpisz na przykład *.jpg;*.jpeg");

// The list: .a.swp, b.JPG, c.jpeg, miniatury (a folder), .cache/d.jpg, e.png.
// clang-format off
const SelectCase kSelectCases[] = {
    {"Hidden", "ukryte1", {1}, {}, {0, 4}, {}},
    {"Folders", "foldery1", {}, {}, {3}, {}},
    {"ByMask", "wedugmaski1", {0}, {QStringLiteral("*.JPG;*.jpeg")}, {1, 2, 4}, {}},
    {"ByMaskWithPolishCapitals", "wedugmaski1", {}, {QStringLiteral("MINIATURY")}, {3}, {}},
    {"EmptyMaskExplainedAndAskedAgain", "wedugmaski1", {}, {QStringLiteral(" "), QStringLiteral("?.png")}, {5}, {kNoMask}},
    {"BadMaskExplainedThenCancelled", "wedugmaski1", {2}, {QStringLiteral("x/*.jpg")}, {2},
     {QStringLiteral("Maska „x/*.jpg” zawiera znak „/”, którego nie ma w żadnej nazwie pliku ani katalogu.")}},
    {"All", "wszystko1", {1}, {}, {0, 1, 2, 3, 4, 5}, {}},
    {"Inverted", "odwrzaznaczenie1", {0, 2, 3}, {}, {1, 4, 5}, {}},
};
// clang-format on

class SelectTest : public ListOrderTest, public testing::WithParamInterface<SelectCase> {
protected:
    // Rows: 0 .a.swp, 1 b.JPG, 2 c.jpeg, 3 miniatury, 4 .cache/d.jpg, 5 e.png. Row 4 counts as
    // hidden because of its folder, as the Hidden case expects.
    void SetUp() override {
        ListOrderTest::SetUp();
        for (const char* name : {".a.swp", "b.JPG", "c.jpeg", ".cache/d.jpg", "e.png"})
            GuiTest::makeFile(name);
        makeFolder("miniatury");
        for (const char* name : {".a.swp", "b.JPG", "c.jpeg", "miniatury", ".cache/d.jpg", "e.png"}) {
            session->addPath(path(name));
        }
    }
};

TEST_P(SelectTest, SelectsExactlyThePickedEntries) {
    const SelectCase& c = GetParam();
    std::vector<QString> typed = c.masks;
    std::vector<QString> shown;
    // Each call records the masks the dialog was opened with and answers the next typed mask.
    // EmptyMask answers " " and then "?.png", ending with only e.png (row 5) selected. BadMask
    // answers once, then cancels, so its earlier selection {2} stays.
    kestrix::ui::dialogSeams().askMasks = [&](QWidget*, const QString& masks) -> std::optional<QString> {
        shown.push_back(masks);
        if (typed.empty()) return std::nullopt;
        const QString next = typed.front();
        typed.erase(typed.begin());
        return next;
    };
    selectRows(c.selectedBefore);

    trigger(c.action);

    // The picked rows replace the earlier selection. For example, ByMask drops row 0, and matches
    // d.jpg through "*.JPG".
    EXPECT_EQ(selectedRows(), c.selectedAfter);
    std::vector<QString> messages;
    for (const Asked& question : asked) messages.push_back(question.text);
    EXPECT_EQ(messages, c.messages);
    // The dialog starts from the usual photo masks, and shows again what was typed.
    if (!shown.empty()) EXPECT_EQ(shown.front(), QStringLiteral("*.jpg;*.jpeg"));
    // The second opening shows the first mask typed, so the user can correct it.
    if (shown.size() > 1) EXPECT_EQ(shown[1], c.masks.front());
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectTest, testing::ValuesIn(kSelectCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ListOrderTest, MaskDialogGivesTheMasksTyped) {
    MaskDialog dialog(QStringLiteral("*.jpg;*.jpeg"), mainWindow);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("*.jpg;*.jpeg"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Maski nazw, rozdzielone średnikami (np. *.jpg;*.jpeg) :"));
    edit->setText(QStringLiteral("*.png"));
    // Button1 accepts the dialog, and masks() then returns the text as edited.
    dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.masks(), QStringLiteral("*.png"));
}

TEST_F(ListOrderTest, SelectedByConflictThenRemoved) {
    check("CheckBox9");
    type("Edit3", QStringLiteral("1"));
    check("RadioButton5");
    for (const char* name : {"a", "a1", "b"}) {
        // With "1" appended, a wants the name a1 while a1 is still in the list, so only row 0 is
        // in conflict.
        makeFile(name, 1, 1000);
        session->addPath(path(name));
    }
    waitForMarks();
    trigger("zkonfliktem1");
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    // After the marked entry is removed, a1 and b keep their proposals.
    trigger("Usu1");
    EXPECT_EQ(list(), "a1=a11 b=b1");
}

TEST_F(ListOrderTest, CtrlASelectsAllInTheList) {
    for (const char* name : {"a", "b", "c"}) session->addPath(path(name));
    mainWindow->show();
    // The shortcut only reaches the list once the window is active and the list has focus.
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow));
    mainWindow->fileListView->setFocus();
    QTest::keyClick(mainWindow->fileListView, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 2}));
}

// --- Zero-padded numbers once entries are added.

enum class AddingWay { FileDialog, Drop, DroppedFolder, FolderChooser };

class PaddingTest : public ListOrderTest, public testing::WithParamInterface<AddingWay> {};

// Twelve entries numbered from 0 with zeros: two digits each, as the count of
// 12 says, however the entries came (a dropped folder's own entry comes last).
TEST_P(PaddingTest, NumbersTakeTheWidthOfTheWholeList) {
    check("CheckBox7");
    type("Edit8", QStringLiteral("0"));
    check("RadioButton7");
    // These settings give zero-padded numbers starting from 0, as the expected strings show.
    check("CheckBox11");
    const std::string names = "abcdefghijkl";
    std::vector<std::string> paths;
    for (char name : names) {
        GuiTest::makeFile(std::string("in/") + name);
        paths.push_back(path(std::string("in/") + name));
    }

    switch (GetParam()) {
        case AddingWay::FileDialog:
            for (const std::string& item : paths) dialogFiles << QString::fromStdString(item);
            mainWindow->addFilesButton->click();
            break;
        case AddingWay::Drop:
            mainWindow->addDroppedPaths(paths);
            break;
        case AddingWay::DroppedFolder:
            // The dropped folder is answered Yes, so its files are added and the folder itself
            // comes last as "in". With 13 entries the last number is 12, which is still two
            // digits.
            answers = {QMessageBox::Yes};
            mainWindow->addDroppedPaths({path("in")});
            break;
        case AddingWay::FolderChooser:
            // No recursion and files only, so only the twelve files are added, without an entry
            // for the folder.
            session->addFolderContents(path("in"), {.recurse = false, .folders = false, .files = true});
            break;
    }

    EXPECT_EQ(list(), GetParam() == AddingWay::DroppedFolder
                          ? "a=00a b=01b c=02c d=03d e=04e f=05f g=06g h=07h i=08i j=09j k=10k l=11l in=12in"
                          : "a=00a b=01b c=02c d=03d e=04e f=05f g=06g h=07h i=08i j=09j k=10k l=11l");
}

// An entry that takes the count to 10 widens the numbers before it.
TEST_F(ListOrderTest, OneMoreEntryWidensTheEarlierNumbers) {
    check("CheckBox7");
    type("Edit8", QStringLiteral("0"));
    check("RadioButton7");
    check("CheckBox11");
    // Nine entries get numbers 0 to 8, each one digit.
    for (char name : std::string("abcdefghi")) session->addPath(path(std::string(1, name)));
    EXPECT_EQ(list(), "a=0a b=1b c=2c d=3d e=4e f=5f g=6g h=7h i=8i");
    session->addPath(path("j"));
    // The tenth entry's number is only 9, yet every number becomes two digits. The width follows
    // the count, 10, not the largest number.
    EXPECT_EQ(list(), "a=00a b=01b c=02c d=03d e=04e f=05f g=06g h=07h i=08i j=09j");
}

INSTANTIATE_TEST_SUITE_P(Ways, PaddingTest,
                         testing::Values(AddingWay::FileDialog, AddingWay::Drop, AddingWay::DroppedFolder,
                                         AddingWay::FolderChooser),
                         [](const auto& info) {
                             switch (info.param) {
                                 case AddingWay::FileDialog:
                                     return std::string("FileDialog");
                                 case AddingWay::Drop:
                                     return std::string("Drop");
                                 case AddingWay::DroppedFolder:
                                     return std::string("DroppedFolder");
                                 // The default branch covers FolderChooser, so every path of the
                                 // lambda returns a name.
                                 default:
                                     return std::string("FolderChooser");
                             }
                         });

}  // namespace
