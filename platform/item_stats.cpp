#include "item_stats.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/path_parts.h"

namespace kestrix::platform {

namespace {

// Each thread takes at least this many items: below it a thread costs more
// than it saves. Up to four threads ask at once: while the caches are warm a
// thread per processor is enough, but a cold disk is read faster when it has
// several lookups to answer at a time.
constexpr std::size_t kItemsPerThread = 4096;
constexpr std::size_t kMostThreads = 4;

ItemStat FromStat(const struct stat& st) {
    ItemStat stat;
    stat.known = true;
    stat.isFolder = S_ISDIR(st.st_mode);
    stat.size = static_cast<std::uint64_t>(st.st_size);
    stat.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stat;
}

// The items of a part of the list in the order they are asked about: folder
// by folder, each folder's names laid end to end. Where the kernel's pages
// are isolated from the process's, a system call empties the processor's
// address caches: the loop around the calls reads and writes consecutive
// memory instead of the list's scattered paths.
struct Batch {
    std::vector<std::uint32_t> item;    // the position in the paths, of each one asked about
    std::vector<std::uint32_t> nameAt;  // where its name starts in `names`, ended by a zero byte
    std::string names;
    std::vector<std::string_view> folder;  // of each group
    std::vector<std::size_t> groupBegin;   // the first one asked about of each group, then the end
};

Batch GroupByFolder(const std::vector<std::string_view>& paths, std::size_t first, std::size_t last) {
    const std::size_t count = last - first;
    Batch batch;
    std::vector<std::uint32_t> groupOfItem(count);
    std::vector<std::size_t> groupSize;
    std::unordered_map<std::string_view, std::uint32_t> groupOf;
    std::string_view previous;
    std::uint32_t previousGroup = 0;
    std::size_t nameBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view path = paths[first + i];
        if (i + 8 < count) __builtin_prefetch(paths[first + i + 8].data());
        const std::string_view folder = FolderPart(path);
        nameBytes += path.size() - folder.size() + 1;
        // A list added folder by folder has its items together: no lookup for them.
        if (i == 0 || folder != previous) {
            // Looked up before it is added: adding makes a node even for a folder already there.
            auto found = groupOf.find(folder);
            if (found == groupOf.end()) {
                found = groupOf.emplace(folder, static_cast<std::uint32_t>(groupSize.size())).first;
                groupSize.push_back(0);
                batch.folder.push_back(folder);
            }
            previous = folder;
            previousGroup = found->second;
        }
        groupOfItem[i] = previousGroup;
        ++groupSize[previousGroup];
    }
    batch.groupBegin.resize(groupSize.size() + 1);
    for (std::size_t group = 0; group < groupSize.size(); ++group)
        batch.groupBegin[group + 1] = batch.groupBegin[group] + groupSize[group];
    std::vector<std::size_t> next(batch.groupBegin.begin(), batch.groupBegin.end() - 1);
    batch.item.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        batch.item[next[groupOfItem[i]]++] = static_cast<std::uint32_t>(first + i);
    batch.nameAt.resize(count);
    batch.names.reserve(nameBytes);
    for (std::size_t k = 0; k < count; ++k) {
        if (k + 8 < count) __builtin_prefetch(paths[batch.item[k + 8]].data());
        batch.nameAt[k] = static_cast<std::uint32_t>(batch.names.size());
        batch.names.append(NamePart(paths[batch.item[k]]));
        batch.names.push_back('\0');
    }
    return batch;
}

// Asks about the items `first` to `last` (excluded) of the paths, each folder
// opened once and a name then looked up in it alone instead of walking the
// whole path again.
void StatPart(const std::vector<std::string_view>& paths, std::size_t first, std::size_t last,
              std::vector<ItemStat>& stats) {
    const Batch batch = GroupByFolder(paths, first, last);
    std::vector<ItemStat> asked(last - first);
    for (std::size_t group = 0, k = 0; group < batch.folder.size(); ++group) {
        const std::string_view folder = batch.folder[group];
        const std::string open = folder.empty() ? std::string(".") : std::string(folder);
        const int folderFd = ::open(open.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (; k < batch.groupBegin[group + 1]; ++k) {
            const char* name = batch.names.data() + batch.nameAt[k];
            struct stat st;
            const bool known = folderFd >= 0 && *name != '\0'
                                   ? fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0
                                   : lstat(std::string(paths[batch.item[k]]).c_str(), &st) == 0;
            if (known) asked[k] = FromStat(st);
        }
        if (folderFd >= 0) close(folderFd);
    }
    for (std::size_t k = 0; k < asked.size(); ++k) stats[batch.item[k]] = asked[k];
}

}  // namespace

std::vector<ItemStat> StatItems(const std::vector<std::string_view>& paths) {
    // Folder by folder, whatever the order of the paths: each folder's
    // entries and inodes are read from the disk together, not at random.
    // Each thread groups its own part of the list.
    const std::size_t count = paths.size();
    std::vector<ItemStat> stats(count);
    const std::size_t parts = std::clamp<std::size_t>(count / kItemsPerThread, 1, kMostThreads);
    std::vector<std::thread> others;
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t first = count * part / parts;
        const std::size_t last = count * (part + 1) / parts;
        try {
            others.emplace_back([&paths, &stats, first, last] { StatPart(paths, first, last, stats); });
        } catch (const std::system_error&) {
            // No thread to be had: this one asks about that part too.
            StatPart(paths, first, last, stats);
        }
    }
    StatPart(paths, 0, count / parts, stats);
    for (std::thread& other : others) other.join();
    return stats;
}

}  // namespace kestrix::platform
