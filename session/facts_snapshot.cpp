/*
 * Builds a per-row snapshot of what the metadata cache knows. refresh joins each row's folder and
 * name into one string, with end offsets, and asks the cache for all the paths at once. It then
 * copies each known item's pointer and photo date into rows_. find checks a row by comparing its
 * stored path, and clear empties everything so the next refresh takes the facts anew.
 */
#include "session/facts_snapshot.h"

namespace kestrix::session {

void FactsSnapshot::refresh(MetadataCache& cache, const EntryStore& entries, platform::MetadataFields fields,
                            bool anew) {
    // The old snapshot is kept only when no field asked for lies outside fields_, the row count
    // matches and the cache's change count is the one seen at the last take.
    if (!anew && taken_ && !(fields & ~fields_) && ends_.size() == entries.size() &&
        cache.changes() == changes_) {
        return;
    }
    paths_.clear();
    ends_.clear();
    ends_.reserve(entries.size());
    for (std::size_t row = 0; row < entries.size(); ++row) {
        paths_.append(entries.folder(row)).append(entries.name(row));
        ends_.push_back(paths_.size());
    }
    std::vector<std::string_view> paths;
    paths.reserve(entries.size());
    for (std::size_t row = 0; row < ends_.size(); ++row) {
        const std::size_t begin = row == 0 ? 0 : ends_[row - 1];
        paths.emplace_back(std::string_view(paths_).substr(begin, ends_[row] - begin));
    }
    changes_ = cache.trustedFieldsOf(paths, fields, known_);
    // rows_ points into the items known_ holds, so known_ stays beside it for as long as rows_ is
    // read.
    rows_.assign(known_.size(), Row{});
    for (std::size_t i = 0; i < known_.size(); ++i) {
        if (!known_[i]) continue;
        rows_[i].item = known_[i].get();
        rows_[i].dateTaken = known_[i]->dateTaken;
    }
    fields_ = fields;
    taken_ = true;
}

FactsSnapshot::Lookup FactsSnapshot::find(std::int64_t row, std::string_view path, const Row*& found) const {
    // A negative row, or one past the end, counts as Moved, just like a row whose path differs.
    if (row < 0 || static_cast<std::uint64_t>(row) >= ends_.size()) return Lookup::Moved;
    const auto at = static_cast<std::size_t>(row);
    const std::size_t begin = at == 0 ? 0 : ends_[at - 1];
    if (std::string_view(paths_).substr(begin, ends_[at] - begin) != path) return Lookup::Moved;
    found = &rows_[at];
    return found->item ? Lookup::Found : Lookup::Unknown;
}

void FactsSnapshot::clear() {
    taken_ = false;
    paths_ = {};
    ends_ = {};
    known_ = {};
    rows_ = {};
}

}  // namespace kestrix::session
