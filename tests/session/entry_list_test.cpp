// The entries handed to another thread stay as they were taken while the list
// goes on changing: every way the list changes leaves a snapshot alone.
#include "session/entry_list.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrix::session::testing {
namespace {

// Built anew on each call, so the expected value never shares storage with the list being changed.
std::vector<ListEntry> ThreeEntries() { return {{"a", "a1"}, {"b", "b1"}, {"c", "c1"}}; }

// One way of changing the list: its name labels the test case, `apply` makes the change, and
// `currentAfter` holds the current paths the list must show afterwards, in order.
struct Change {
    const char* name;
    std::function<void(EntryList&)> apply;
    std::vector<std::string> currentAfter;
};

class SnapshotTest : public ::testing::TestWithParam<Change> {};

// Both checks are needed: the snapshot must still hold the three original entries, and the live
// list must show the change, so a change that did nothing cannot pass.
TEST_P(SnapshotTest, KeepsTheEntriesItWasTakenWith) {
    EntryList list;
    list.setEntries(ThreeEntries());
    // Taken before the change; its entries are compared only after `apply` has run.
    const auto snapshot = list.snapshot();
    GetParam().apply(list);

    EXPECT_EQ(snapshot->entries(), ThreeEntries());
    std::vector<std::string> current;
    // Only the current paths of the live list are compared, which is why the proposal cases below
    // expect a, b, c unchanged.
    for (const ListEntry& entry : list.entries()) current.push_back(entry.current);
    EXPECT_EQ(current, GetParam().currentAfter);
}

// The last argument names each case after `Change::name`, so googletest needs these names to be
// unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryChange, SnapshotTest,
    ::testing::Values(Change{"append",
                             [](EntryList& l) {
                                 l.append(ListEntry{"d", "d1"});
                             },
                             {"a", "b", "c", "d"}},
                      Change{"appendMany",
                             [](EntryList& l) {
                                 l.append(std::vector<ListEntry>{{"d", "d1"}});
                             },
                             {"a", "b", "c", "d"}},
                      Change{"replace",
                             [](EntryList& l) {
                                 // Row 1 is replaced, giving a, x, c.
                                 l.replace(1, {"x", "x1"});
                             },
                             {"a", "x", "c"}},
                      Change{"replaceQuietly",
                             [](EntryList& l) {
                                 l.replaceQuietly(0, {"x", "x1"});
                             },
                             {"x", "b", "c"}},
                      Change{"rebuild",
                             [](EntryList& l) {
                                 // Every current path gains "!", as the expected a!, b!, c!
                                 // records.
                                 l.rebuildWhere([](int, ListEntry& entry) {
                                     entry.current += "!";
                                     return true;
                                 });
                             },
                             {"a!", "b!", "c!"}},
                      Change{"propose",
                             [](EntryList& l) {
                                 // Only the proposed names of rows 0 to 2 change here, so the live
                                 // list's current paths stay a, b, c.
                                 l.proposeRows(
                                     0, 2, [](int, std::string& proposed, MissingFact&) { proposed = "z"; });
                             },
                             {"a", "b", "c"}},
                      Change{"proposeInBackground",
                             [](EntryList& l) {
                                 // The proposals are built apart from the list, one per row, and
                                 // then adopted for rows 0 to 2.
                                 EntryStore::Proposals proposals;
                                 for (const char* name : {"a", "b", "c"})
                                     proposals.append("", name, std::string(name) + "2", MissingFact::None);
                                 l.adoptProposals(std::move(proposals), 0, 2);
                             },
                             {"a", "b", "c"}},
                      Change{"swap", [](EntryList& l) { l.swap(0, 2); }, {"c", "b", "a"}},
                      Change{"reorder",
                             [](EntryList& l) {
                                 // Position i takes old row order[i]: position 0 gets c (old 2),
                                 // position 1 gets a (old 0), and position 2 gets b (old 1).
                                 l.reorder({2, 0, 1});
                             },
                             {"c", "a", "b"}},
                      Change{"remove", [](EntryList& l) { l.removeRowsAt({1}); }, {"a", "c"}},
                      Change{"clear", [](EntryList& l) { l.clear(); }, {}}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrix::session::testing
