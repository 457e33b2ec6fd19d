/*
 * Checks the natural name order and the index orderings built on it. NaturalSortKey turns a name
 * into a key whose plain byte order gives the wanted order. The OrderBy functions return positions
 * into their inputs rather than sorted copies, and they keep equal entries in input order in both
 * directions. The table rows cover numbers read by value, Polish letters after their base letter
 * and case used only to break ties. Other tests pin down the byte-then-length order of raw keys,
 * unknown sizes and times placed last, and undated entries after dated ones.
 */
#include "natural_order.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "entry_order.h"

namespace kestrix {
namespace {

// Sorts names through their keys: OrderByText yields indices into keys, and each index picks the
// name it came from.
std::vector<std::string> SortedByName(const std::vector<std::string>& names, bool descending = false) {
    std::vector<std::string> keys;
    for (const std::string& name : names) keys.push_back(NaturalSortKey(name));
    std::vector<std::string> sorted;
    for (std::size_t i : OrderByText(keys, descending)) sorted.push_back(names[i]);
    return sorted;
}

struct OrderCase {
    const char* label;
    std::vector<std::string> names;
    std::vector<std::string> expected;
};

// Numbers compare by value even past the 64-bit range, and leading zeros count only between equal
// values: "a1", "a2", "a02", "a002".
const OrderCase kOrderCases[] = {
    {"DigitRunsByValue",
     {"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg", "IMG_0001.JPG"},
     {"IMG_1.jpg", "IMG_0001.JPG", "IMG_2.jpg", "IMG_10.jpg"}},
    {"NumbersInBrackets",
     {"Wakacje nad morzem 2024 (10).jpg", "Wakacje nad morzem 2024 (2).jpg",
      "Wakacje nad morzem 2024 (1).jpg", "Wakacje nad morzem 2024 (60).jpg"},
     {"Wakacje nad morzem 2024 (1).jpg", "Wakacje nad morzem 2024 (2).jpg",
      "Wakacje nad morzem 2024 (10).jpg", "Wakacje nad morzem 2024 (60).jpg"}},
    {"NumbersLongerThanAnyInteger",
     {"x123456789012345678901234567890", "x99999999999999999999999999999"},
     {"x99999999999999999999999999999", "x123456789012345678901234567890"}},
    {"PolishLettersAfterTheirBase",
     {"Żaba", "Zebra", "Łódź", "Lublin", "Mazury", "Ąkra", "Bór", "Azja", "Źródło", "Śląsk", "Sopot",
      "Tarnów"},
     {"Azja", "Ąkra", "Bór", "Lublin", "Łódź", "Mazury", "Sopot", "Śląsk", "Tarnów", "Zebra", "Źródło",
      "Żaba"}},
    {"WholePolishAlphabet",
     {"ż", "ź", "z", "ś", "s", "ó", "o", "ń", "n", "ł", "l", "ę", "e", "ć", "c", "ą", "a"},
     {"a", "ą", "c", "ć", "e", "ę", "l", "ł", "n", "ń", "o", "ó", "s", "ś", "z", "ź", "ż"}},
    {"CaseOnlyBreaksTies",
     {"b.jpg", "A.jpg", "a.jpg", "B.jpg", "ą.jpg", "Ą.jpg"},
     {"a.jpg", "A.jpg", "ą.jpg", "Ą.jpg", "b.jpg", "B.jpg"}},
    {"CapitalsDoNotComeFirst", {"zdjęcie", "Ósemka", "Ala", "ala"}, {"ala", "Ala", "Ósemka", "zdjęcie"}},
    {"LeadingZerosOnlyBreakTies", {"a002", "a2", "a02", "a1"}, {"a1", "a2", "a02", "a002"}},
    {"SignsBeforeDigitsBeforeLetters", {"b", "1", "_x", "a", " x"}, {" x", "_x", "1", "a", "b"}},
    {"OtherMarkedLettersBesideTheirBase", {"f", "é", "e", "ę"}, {"e", "é", "ę", "f"}},
    {"OtherAlphabetsAfterLatin", {"жук", "zebra", "ant"}, {"ant", "zebra", "жук"}},
    {"BytesThatAreNotUtf8LastOfAll", {"b", "\xff", "a"}, {"a", "b", "\xff"}},
    // Names longer than most keep the case of every letter, the first ones too.
    {"CaseOfEveryLetterOfLongNames",
     {"A" + std::string(299, 'a') + "b", std::string(300, 'a') + "B", std::string(300, 'a') + "b"},
     {std::string(300, 'a') + "b", std::string(300, 'a') + "B", "A" + std::string(299, 'a') + "b"}},
};

class NaturalOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(NaturalOrderTest, SortsAsPeopleRead) {
    EXPECT_EQ(SortedByName(GetParam().names), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NaturalOrderTest, testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(NaturalOrderTest, DoesNotDependOnTheLocale) {
    // The process may run in the C locale or any other: the key is the same.
    EXPECT_LT(NaturalSortKey("Łąka"), NaturalSortKey("Mak"));
    EXPECT_LT(NaturalSortKey("Łąka"), NaturalSortKey("łąki"));
}

// Ties keep input order even when descending: for b, a, b, a, c the descending order is c(4),
// b(0), b(2), a(1), a(3), not the ascending order reversed.
TEST(EntryOrderTest, EqualKeysKeepTheirOrderInBothDirections) {
    const std::vector<std::string> keys = {"b", "a", "b", "a", "c"};
    EXPECT_EQ(OrderByText(keys, false), (std::vector<std::size_t>{1, 3, 0, 2, 4}));
    EXPECT_EQ(OrderByText(keys, true), (std::vector<std::size_t>{4, 0, 2, 1, 3}));
}

// Keys are compared eight bytes at a time: keys ending inside or at the edge
// of such a step, holding zero bytes, or equal beyond several steps.
struct TextOrderCase {
    const char* label;
    std::vector<std::string> keys;
    // Expected indices in ascending order; the descending order reverses the order of keys but
    // keeps ties as they came.
    std::vector<std::size_t> ascending;
    std::vector<std::size_t> descending;
};

// "ab" followed by a zero byte is longer than "ab" and sorts after it, because a zero byte still
// counts as content.
const TextOrderCase kTextOrderCases[] = {
    {"ShorterKeyFirst",
     {"abcdefghij", "abc", "abcdefgh", "abcdefghi", std::string("ab\0", 3), "ab", ""},
     {6, 5, 4, 1, 2, 3, 0},
     {0, 3, 2, 1, 4, 5, 6}},
    {"ZeroAndHighBytes",
     {"a\xff", "a\x01", std::string("a\0\x05", 3), std::string("a\0", 2)},
     {3, 2, 1, 0},
     {0, 1, 2, 3}},
    {"EqualBeyondSeveralSteps",
     {std::string(20, 'x') + "b", std::string(20, 'x') + "a", std::string(20, 'x') + "b",
      std::string(20, 'x') + "a", std::string(20, 'x')},
     {4, 1, 3, 0, 2},
     {0, 2, 1, 3, 4}},
};

class TextOrderTest : public testing::TestWithParam<TextOrderCase> {};

TEST_P(TextOrderTest, BytesThenLength) {
    EXPECT_EQ(OrderByText(GetParam().keys, false), GetParam().ascending);
    EXPECT_EQ(OrderByText(GetParam().keys, true), GetParam().descending);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextOrderTest, testing::ValuesIn(kTextOrderCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Many short keys of few letters, most sharing long beginnings with others,
// against a plain stable sort.
TEST(EntryOrderTest, AgreesWithAStableSortOfTheKeys) {
    // A fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 random(11);
    std::vector<std::string> keys(3000);
    for (std::string& key : keys) {
        const std::size_t length = random() % 21;
        // The literal holds a zero byte, 'a' and 'b' ahead of its terminator, and the index modulo
        // 3 never reaches the terminator, so keys hold zero bytes too.
        for (std::size_t i = 0; i < length; ++i) key.push_back("\0ab"[random() % 3]);
    }
    for (const bool descending : {false, true}) {
        std::vector<std::size_t> expected(keys.size());
        std::iota(expected.begin(), expected.end(), std::size_t{0});
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
            // Swapping the arguments for descending keeps stable_sort's ties in input order, which
            // is what OrderByText must match.
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        });
        EXPECT_EQ(OrderByText(keys, descending), expected) << descending;
    }
}

// Ascending gives 10, 20, 30, 30 at indices 2, 5, 0, 3, then the unknown entries 1 and 4 in input
// order; descending keeps the unknown entries last as well.
TEST(EntryOrderTest, NumbersUnknownLastInBothDirections) {
    const std::vector<std::optional<std::int64_t>> sizes = {30, std::nullopt, 10, 30, std::nullopt, 20};
    EXPECT_EQ(OrderByNumber(sizes, false), (std::vector<std::size_t>{2, 5, 0, 3, 1, 4}));
    EXPECT_EQ(OrderByNumber(sizes, true), (std::vector<std::size_t>{0, 3, 5, 2, 1, 4}));
}

// Times before 1970 are negative; the extremes and keys differing only in a
// high or a low byte all keep their places in the order.
TEST(EntryOrderTest, NumbersOfEitherSignAndAnySize) {
    const std::vector<std::optional<std::int64_t>> times = {
        -5, 3, INT64_MIN, INT64_MAX, 0, -5, std::int64_t{1} << 40, (std::int64_t{1} << 40) + 1, -256};
    // INT64_MIN (index 2) comes first, then -256, the two -5 in input order, 0, 3, the two values
    // near 2^40 and INT64_MAX.
    EXPECT_EQ(OrderByNumber(times, false), (std::vector<std::size_t>{2, 8, 0, 5, 4, 1, 6, 7, 3}));
    EXPECT_EQ(OrderByNumber(times, true), (std::vector<std::size_t>{3, 7, 6, 1, 4, 0, 5, 8, 2}));
}

TEST(EntryOrderTest, UndatedEntriesFollowInNameOrder) {
    const std::vector<std::optional<std::string>> dates = {
        std::nullopt, "2024:07:15 10:31:02", std::nullopt, "2023:12:31 23:59:59", "2024:07:15 10:31:02",
    };
    const std::vector<std::string> names = {NaturalSortKey("IMG_10.jpg"), NaturalSortKey("b.jpg"),
                                            NaturalSortKey("IMG_2.jpg"), NaturalSortKey("c.jpg"),
                                            NaturalSortKey("a.jpg")};
    // The views point into names, which must outlive the calls below.
    const std::vector<std::string_view> keys(names.begin(), names.end());
    // Dated entries come first by date text, and equal dates keep input order: 1 comes before 4,
    // though "a.jpg" would sort first by name. Undated entries follow in name order, IMG_2 (index
    // 2) before IMG_10 (index 0).
    EXPECT_EQ(OrderByDateTaken(dates, keys, false), (std::vector<std::size_t>{3, 1, 4, 2, 0}));
    // Descending reverses only the dates, and the undated entries keep ascending name order at the
    // end.
    EXPECT_EQ(OrderByDateTaken(dates, keys, true), (std::vector<std::size_t>{1, 4, 3, 2, 0}));
}

}  // namespace
}  // namespace kestrix
