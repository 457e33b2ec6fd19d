/*
 * Reads a folder's names into an open-addressing hash table of slots over one packed key string,
 * with a memo per slot of whether each item is locked. FolderCache keeps these listings per folder
 * between predictions. kept hands one back only while it lasts and its folder's stamp is
 * unchanged. read replaces it, and forgetUnused drops folders that neither call touched since the
 * previous pass.
 */
#include "session/folder_cache.h"

#include <cstring>

namespace kestrix::session {

FolderListing::FolderListing(const std::string& folder, const std::function<bool(std::string_view)>& avoid) {
    platform::FolderNames listing = platform::ReadFolderNames(folder);
    readError_ = listing.error;
    stamp_ = listing.stamp;
    lasting_ = listing.lasting;
    if (readError_ != 0) return;
    folds_ = platform::FoldsLetterCase(folder, listing.names, avoid);
    // The table is a power of two at least twice the name count, so the mask works and half the
    // slots stay free to end every probe: 5 names give 16 slots, 20 give 64.
    std::uint32_t capacity = 16;
    while (capacity < listing.names.size() * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    size_t bytes = 0;
    for (const std::string& name : listing.names) bytes += name.size();
    keys_.reserve(bytes);
    for (const std::string& name : listing.names) {
        if (folds_) {
            insert(platform::LetterCaseKey(name));
        } else {
            insert(name);
        }
    }
}

bool FolderListing::locked(std::uint32_t slot, const std::string& path) const {
    // The memo is made on the first question only, one entry per slot, so a listing that is never
    // asked costs nothing.
    if (locked_.empty()) locked_.assign(slots_.size(), -1);
    std::int8_t& known = locked_[slot];
    if (known < 0) known = platform::ItemLocked(path) ? 1 : 0;
    return known == 1;
}

bool FolderListing::locked(std::uint32_t slot, std::string_view folder, std::string_view name) const {
    if (!locked_.empty() && locked_[slot] >= 0) return locked_[slot] == 1;
    std::string path;
    path.reserve(folder.size() + name.size());
    path.append(folder).append(name);
    return locked(slot, path);
}

void FolderListing::insert(std::string_view key) {
    const std::size_t fullHash = PathHash{}(key);
    if (find(key, fullHash) != kNone) return;  // two names with one key: the folder holds them as one
    const auto hash = static_cast<std::uint32_t>(fullHash);
    const std::uint32_t mask = slotCount() - 1;
    std::uint32_t i = hash & mask;
    while (slots_[i].size != kNone) i = (i + 1) & mask;
    slots_[i] = Slot{static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(key.size()), hash};
    keys_.append(key);
}

std::uint32_t FolderListing::find(std::string_view key, std::size_t fullHash) const {
    if (slots_.empty()) return kNone;
    const auto hash = static_cast<std::uint32_t>(fullHash);
    const std::uint32_t mask = slotCount() - 1;
    // Keys are never removed, so a key not met before the first free slot is not in the table.
    for (std::uint32_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.size == kNone) return kNone;
        if (slot.hash == hash && slot.size == key.size() &&
            std::memcmp(keys_.data() + slot.offset, key.data(), key.size()) == 0) {
            return i;
        }
    }
}

std::shared_ptr<const FolderListing> FolderCache::kept(const std::string& folder) {
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return nullptr;
    const FolderListing& listing = *found->second.listing;
    // A listing that cannot last, or whose folder's stamp moved, is erased and null returned, so
    // the caller reads the folder again.
    if (!listing.lasting() || platform::ReadFolderStamp(folder) != listing.stamp()) {
        folders_.erase(found);
        return nullptr;
    }
    found->second.used = true;
    return found->second.listing;
}

std::shared_ptr<const FolderListing> FolderCache::read(const std::string& folder,
                                                       const std::function<bool(std::string_view)>& avoid) {
    ++reads_;
    // operator[] makes the entry for a new folder and otherwise replaces its listing; holders of
    // the old shared pointer keep that listing alive.
    Kept& kept = folders_[folder];
    kept.listing = std::make_shared<const FolderListing>(folder, avoid);
    kept.used = true;
    return kept.listing;
}

void FolderCache::forgetUnused() {
    for (auto it = folders_.begin(); it != folders_.end();) {
        // A touched folder is kept and unmarked for the next round, while an untouched one is
        // erased; erase returns the next iterator.
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            it = folders_.erase(it);
        }
    }
}

}  // namespace kestrix::session
