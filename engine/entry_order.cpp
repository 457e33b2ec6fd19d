#include "entry_order.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

namespace kestrix {

namespace {

std::vector<std::size_t> Identity(std::size_t count) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    return order;
}

// A key with its next eight bytes at hand: the sort compares those without
// going to the key, and only keys equal so far are read further.
struct Cached {
    std::uint64_t next;   // the key's bytes from the depth reached, first byte highest, zeros past the end
    std::uint32_t ahead;  // how many of those eight are the key's own
    std::uint32_t position;
    const char* key;
    std::size_t size;
};

void Load(Cached& item, std::size_t depth) {
    const std::size_t left = item.size > depth ? item.size - depth : 0;
    const std::size_t ahead = std::min<std::size_t>(left, 8);
    std::uint64_t next = 0;
    for (std::size_t i = 0; i < ahead; ++i) {
        next |= static_cast<std::uint64_t>(static_cast<unsigned char>(item.key[depth + i])) << (56 - 8 * i);
    }
    item.next = next;
    item.ahead = static_cast<std::uint32_t>(ahead);
}

// Whether `a` comes before `b` by the eight bytes at hand: a key that ends
// among them comes before a longer one with zeros there.
bool Before(const Cached& a, const Cached& b, bool descending) {
    if (a.next != b.next) return descending ? a.next > b.next : a.next < b.next;
    return descending ? a.ahead > b.ahead : a.ahead < b.ahead;
}

bool SameAhead(const Cached& a, const Cached& b) { return a.next == b.next && a.ahead == b.ahead; }

// Sorts `items`, all equal in their first `depth` bytes, eight bytes at a
// time; equal keys keep their positions' order.
void SortFrom(Cached* first, Cached* last, std::size_t depth, bool descending) {
    while (last - first > 1) {
        for (Cached* item = first; item != last; ++item) {
            if (item + 8 < last) __builtin_prefetch(item[8].key + depth);
            Load(*item, depth);
        }
        const bool allSame =
            std::all_of(first + 1, last, [&](const Cached& item) { return SameAhead(item, *first); });
        if (!allSame) {
            std::sort(first, last,
                      [descending](const Cached& a, const Cached& b) { return Before(a, b, descending); });
            for (Cached* run = first; run != last;) {
                Cached* end = run + 1;
                while (end != last && SameAhead(*end, *run)) ++end;
                if (end - run > 1) {
                    if (run->ahead < 8) {
                        std::sort(run, end,
                                  [](const Cached& a, const Cached& b) { return a.position < b.position; });
                    } else {
                        SortFrom(run, end, depth + 8, descending);
                    }
                }
                run = end;
            }
            return;
        }
        // Every key the same so far: one more step down, without a call.
        if (first->ahead < 8) {
            std::sort(first, last, [](const Cached& a, const Cached& b) { return a.position < b.position; });
            return;
        }
        depth += 8;
    }
}

}  // namespace

std::vector<std::size_t> OrderByText(const std::vector<std::string_view>& keys, bool descending) {
    std::vector<Cached> items(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        items[i] = Cached{0, 0, static_cast<std::uint32_t>(i), keys[i].data(), keys[i].size()};
    }
    SortFrom(items.data(), items.data() + items.size(), 0, descending);
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].position;
    return order;
}

std::vector<std::size_t> OrderByText(const std::vector<std::string>& keys, bool descending) {
    return OrderByText(std::vector<std::string_view>(keys.begin(), keys.end()), descending);
}

std::vector<std::size_t> OrderByNumber(const std::vector<std::optional<std::int64_t>>& keys,
                                       bool descending) {
    // As for the texts: each key beside its position, the position breaking
    // ties; the entries without a key follow in their order.
    std::vector<std::pair<std::int64_t, std::size_t>> keyed;
    keyed.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i]) keyed.emplace_back(*keys[i], i);
    }
    std::sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        if (a.first != b.first) return descending ? a.first > b.first : a.first < b.first;
        return a.second < b.second;
    });
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const auto& [key, i] : keyed) order.push_back(i);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i]) order.push_back(i);
    }
    return order;
}

std::vector<std::size_t> OrderByDateTaken(const std::vector<std::optional<std::string>>& dates,
                                          const std::vector<std::string_view>& nameKeys, bool descending) {
    std::vector<std::size_t> order = Identity(dates.size());
    const auto undated = std::stable_partition(order.begin(), order.end(),
                                               [&](std::size_t i) { return dates[i].has_value(); });
    std::stable_sort(order.begin(), undated, [&](std::size_t a, std::size_t b) {
        return descending ? *dates[b] < *dates[a] : *dates[a] < *dates[b];
    });
    std::stable_sort(undated, order.end(),
                     [&](std::size_t a, std::size_t b) { return nameKeys[a] < nameKeys[b]; });
    return order;
}

bool KeepsPlaces(const std::vector<std::size_t>& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] != i) return false;
    }
    return true;
}

}  // namespace kestrix
