// The keys of 100,000 names in natural order, and their stable order: the
// part of sorting the list by name that is neither the list nor the numbering.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "entry_order.h"
#include "natural_order.h"

namespace {

// The names cycle through four patterns by i % 4; for example, i = 5 gives "IMG_5.JPG". They mix
// digits, upper and lower case and Polish letters.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < 100'000; ++i) {
        switch (i % 4) {
            case 0:
                names.push_back("Wakacje nad morzem 2024 (" + std::to_string(i) + ").jpg");
                break;
            case 1:
                names.push_back("IMG_" + std::to_string(i) + ".JPG");
                break;
            case 2:
                names.push_back("DSC_" + std::to_string(i) + ".jpg");
                break;
            default:
                names.push_back("Łąka w Żabnie " + std::to_string(i) + ".jpg");
                break;
        }
    }
    // The fixed seed gives every run, and every benchmark here, the same shuffled order.
    std::shuffle(names.begin(), names.end(), std::mt19937(2024));
    return names;
}

// The keys of a whole list share one buffer, as a sort builds them.
void BM_NaturalSortKeys(benchmark::State& state) {
    const std::vector<std::string> names = Names();
    for (auto _ : state) {
        std::string keys;
        std::vector<std::size_t> ends;
        ends.reserve(names.size());
        for (const std::string& name : names) {
            kestrix::AppendNaturalSortKey(name, keys);
            // The end offsets mark each key's span in the shared buffer: key i runs from ends[i-1]
            // (or 0) to ends[i].
            ends.push_back(keys.size());
        }
        // Keeps the built keys from being optimised away.
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_NaturalSortKeys)->Unit(benchmark::kMillisecond);

void BM_NaturalSortKeyEach(benchmark::State& state) {
    const std::vector<std::string> names = Names();
    for (auto _ : state) {
        std::vector<std::string> keys;
        keys.reserve(names.size());
        // One separate string for each name, to compare against the shared buffer.
        for (const std::string& name : names) keys.push_back(kestrix::NaturalSortKey(name));
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_NaturalSortKeyEach)->Unit(benchmark::kMillisecond);

void BM_OrderByKeys(benchmark::State& state) {
    std::vector<std::string> keys;
    // The keys are built once, outside the timed loop, so only the ordering is measured.
    for (const std::string& name : Names()) keys.push_back(kestrix::NaturalSortKey(name));
    // The views point into keys, which must stay alive and unchanged while they are used.
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    for (auto _ : state) benchmark::DoNotOptimize(kestrix::OrderByText(views, false).data());
}
BENCHMARK(BM_OrderByKeys)->Unit(benchmark::kMillisecond);

}  // namespace
