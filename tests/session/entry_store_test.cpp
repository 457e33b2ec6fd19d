// The compact store gives back every entry exactly as it was put in, however
// its paths split, and keeps its room bounded while proposals come and go.
#include "session/entry_store.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrix::session::testing {
namespace {

std::vector<ListEntry> OddEntries() {
    return {
        {"/home/ala/IMG_1.jpg", "/home/ala/IMG_1.jpg"},                // unchanged
        {"/home/ala/IMG_2.jpg", "/home/ala/wakacje 2.jpg"},            // renamed in its folder
        {"relative.txt", "relative.TXT"},                              // no folder part
        {"/home/ala/folder/", "/home/ala/folder/"},                    // a trailing slash: empty name
        {"/home/ala/x", "/elsewhere/x"},                               // proposed into another folder
        {"/home/ala/<n2>zła</n1>.txt", "/home/ala/<n2>zła</n1>.TXT"},  // tag text and diacritics
        {"/home/ala/a", "/home/ala/a/b"},                              // a name with a slash proposed
        {"/home/ala/b", ""},                                           // nothing proposed
    };
}

TEST(EntryStoreTest, GivesBackEveryEntryAsPutIn) {
    std::vector<ListEntry> entries = OddEntries();
    entries[1].kind = ItemKind::Folder;
    entries[2].missing = MissingFact::DateTaken;
    EntryStore store;
    for (const ListEntry& entry : entries) store.append(entry);

    ASSERT_EQ(store.entries(), entries);
    EXPECT_EQ(store.kind(1), ItemKind::Folder);
    EXPECT_EQ(store.missing(2), MissingFact::DateTaken);
    EXPECT_EQ(store.folder(1), "/home/ala/");
    EXPECT_EQ(store.name(1), "IMG_2.jpg");
    EXPECT_EQ(store.proposedName(1), "wakacje 2.jpg");
    EXPECT_EQ(store.folder(2), "");
    EXPECT_TRUE(store.unchanged(0));
    EXPECT_FALSE(store.unchanged(4));
    EXPECT_TRUE(store.proposes(4, "/elsewhere/x"));
    EXPECT_FALSE(store.proposes(4, "/home/ala/x"));
}

// A column of proposals made of new names alone where they stay in their
// folder, of whole paths elsewhere, says what the whole paths say.
TEST(EntryStoreTest, ProposalsOfNewNamesAloneAreThoseOfTheWholePaths) {
    const std::vector<ListEntry> entries = OddEntries();
    EntryStore store;
    for (const ListEntry& entry : entries) store.append(ListEntry{entry.current, entry.current});
    EntryStore::Proposals column;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const std::string_view folder = store.folder(row);
        const std::string& proposed = entries[row].proposed;
        const std::string_view rest =
            std::string_view(proposed).substr(std::min(folder.size(), proposed.size()));
        if (proposed.starts_with(folder) && rest.find('/') == std::string_view::npos) {
            column.appendName(store.name(row), rest, MissingFact::None);
        } else {
            column.append(folder, store.name(row), proposed, MissingFact::None);
        }
    }
    store.adopt(std::move(column));

    EXPECT_EQ(store.entries(), entries);
    EXPECT_TRUE(store.unchanged(0));
    EXPECT_TRUE(store.proposesName(0, "IMG_1.jpg"));
    EXPECT_TRUE(store.proposesName(1, "wakacje 2.jpg"));
    EXPECT_FALSE(store.proposesName(1, "IMG_2.jpg"));
    EXPECT_FALSE(store.proposesName(4, "x")) << "proposed into another folder";
}

TEST(EntryStoreTest, ACopyOutlivesItsOriginal) {
    auto original = std::make_unique<EntryStore>();
    for (const ListEntry& entry : OddEntries()) original->append(entry);
    EntryStore copy(*original);
    original.reset();

    copy.append(ListEntry{"/home/ala/new.jpg", "/home/ala/new2.jpg"});
    copy.set(0, ListEntry{"/elsewhere/y", "/elsewhere/z"});

    EXPECT_EQ(copy.entry(8), (ListEntry{"/home/ala/new.jpg", "/home/ala/new2.jpg"}));
    EXPECT_EQ(copy.entry(0), (ListEntry{"/elsewhere/y", "/elsewhere/z"}));
    EXPECT_EQ(copy.folderIndex(8), copy.folderIndex(1)) << "a known folder is stored once";
}

TEST(EntryStoreTest, ProposingAgainAndAgainKeepsItsRoomBounded) {
    EntryStore store;
    for (int i = 0; i < 20'000; ++i)
        store.append(ListEntry{"/f/IMG_" + std::to_string(i), "/f/IMG_" + std::to_string(i)});
    const std::size_t before = store.bytes();
    // Every keystroke of a growing insertion makes every name longer.
    std::string inserted;
    for (int key = 0; key < 40; ++key) {
        inserted += 'x';
        for (std::size_t row = 0; row < store.size(); ++row)
            store.setProposed(row, "/f/" + inserted + "IMG_" + std::to_string(row), MissingFact::None);
    }
    // And the rules are then switched off.
    for (std::size_t row = 0; row < store.size(); ++row)
        store.setProposed(row, store.current(row), MissingFact::None);

    EXPECT_EQ(store.entry(12'345), (ListEntry{"/f/IMG_12345", "/f/IMG_12345"}));
    store.setProposed(7, "/f/" + inserted + "IMG_7", MissingFact::None);
    EXPECT_EQ(store.proposed(7), "/f/" + inserted + "IMG_7");
    EXPECT_LT(store.bytes(), before + (1u << 22)) << "no room kept for proposals given up";
}

TEST(EntryStoreTest, RemovingAndReorderingMoveWholeEntries) {
    EntryStore store;
    for (const ListEntry& entry : OddEntries()) store.append(entry);
    store.remove({0, 3, 7});
    store.reorder({4, 0, 1, 2, 3});
    const std::vector<ListEntry> all = OddEntries();
    EXPECT_EQ(store.entries(), (std::vector<ListEntry>{all[6], all[1], all[2], all[4], all[5]}));
}

TEST(EntryStoreTest, FindsTheEntriesWhosePathsAreBothThoseOfAnEarlierOne) {
    EntryStore store;
    for (const ListEntry& entry : std::vector<ListEntry>{
             {"/a/x", "/a/y"},   // 0
             {"/a/x", "/a/z"},   // 1: another proposal
             {"/b/x", "/b/y"},   // 2: another folder
             {"/a/x", "/a/y"},   // 3: a duplicate of 0
             {"/a/x", "/c/y"},   // 4: proposed into another folder
             {"/a/x", "/c/y"},   // 5: a duplicate of 4
             {"/a/y", "/a/y"},   // 6: unchanged
             {"/a/y", "/a/y"},   // 7: a duplicate of 6
             {"/a/xy", "/a/y"},  // 8
         })
        store.append(entry);
    EXPECT_EQ(store.duplicateRows(), (std::vector<std::size_t>{3, 5, 7}));
}

}  // namespace
}  // namespace kestrix::session::testing
