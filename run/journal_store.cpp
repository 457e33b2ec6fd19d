/*
 * Finds, names and tidies the run journals kept in one folder, counting a file only when the
 * folder and the file itself both report as private. Paths are a run id plus ".journal" or
 * ".done". Listings keep the names with one of those endings and sort them in descending byte
 * order, so the newest run comes first. Journals that are locked are skipped, as are leftover
 * ".journal.new" starts. FindUntrustedJournals reports what the privacy checks leave out.
 */
#include "run/journal_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "platform/state_files.h"

namespace kestrix::run {

namespace {

constexpr std::string_view kUnfinished = ".journal";
constexpr std::string_view kFinished = ".done";

bool EndsWith(std::string_view text, std::string_view end) {
    // The size check is strict, so a name that is only the ending (".done" against ".done") is
    // rejected, and every name kept has at least one byte before the ending.
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

std::vector<std::string> NamesEndingWith(const std::string& folder, std::string_view end) {
    std::vector<std::string> names;
    for (std::string& name : platform::FileNamesIn(folder)) {
        if (EndsWith(name, end)) names.push_back(std::move(name));
    }
    // Run ids are fixed-width hexadecimal: byte order is time order.
    std::sort(names.rbegin(), names.rend());
    return names;
}

bool Trusted(const std::string& folder, const std::string& name) {
    return platform::FilePrivacy(folder + name) == platform::Privacy::Private;
}

// Names of journals in a folder that is the user's own and private, newest first; none otherwise.
std::vector<std::string> OwnNamesEndingWith(const std::string& folder, std::string_view end) {
    std::vector<std::string> names =
        OwnJournalNames(folder, [end](std::string_view name) { return EndsWith(name, end); });
    // Sorting through reverse iterators gives descending order, so the newest run id comes first.
    std::sort(names.rbegin(), names.rend());
    return names;
}

}  // namespace

std::vector<std::string> OwnJournalNames(const std::string& folder,
                                         const std::function<bool(std::string_view name)>& wanted) {
    std::vector<std::string> names;
    // The folder is checked before any file, so nothing in a folder that is not private is listed.
    if (platform::FolderPrivacy(folder) != platform::Privacy::Private) return names;
    for (std::string& name : platform::FileNamesIn(folder)) {
        if (wanted(name) && Trusted(folder, name)) names.push_back(std::move(name));
    }
    return names;
}

std::string DefaultJournalFolder() { return platform::StateFolder(); }

std::string NewRunId() {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::random_device random;
    char id[32];
    // 14 zero-padded hex digits of microseconds, then 4 of the random value's low 16 bits: 18
    // characters plus the terminator fit in 32 bytes. For example, micros 0x1F gives
    // "000000000000001f" followed by the random part.
    std::snprintf(id, sizeof id, "%014llx%04x", static_cast<unsigned long long>(micros), random() & 0xFFFF);
    return id;
}

std::string UnfinishedJournalPath(const std::string& folder, const std::string& runId) {
    return folder + runId + std::string(kUnfinished);
}

std::string FinishedJournalPath(const std::string& folder, const std::string& runId) {
    return folder + runId + std::string(kFinished);
}

std::vector<std::string> UnfinishedJournals(const std::string& folder) {
    std::vector<std::string> paths;
    for (const std::string& name : OwnNamesEndingWith(folder, kUnfinished)) {
        const std::string path = folder + name;
        // A locked journal is left out because a running program still holds it while writing.
        if (!platform::IsLocked(path)) paths.push_back(path);
    }
    return paths;
}

std::optional<std::string> LastFinishedJournal(const std::string& folder) {
    const std::vector<std::string> names = OwnNamesEndingWith(folder, kFinished);
    if (names.empty()) return std::nullopt;
    // The names are sorted newest first, so the front one is the latest finished run.
    return folder + names.front();
}

void RemoveAbandonedJournalStarts(const std::string& folder) {
    if (platform::FolderPrivacy(folder) != platform::Privacy::Private) return;
    for (const std::string& name : NamesEndingWith(folder, ".journal.new")) {
        const std::string path = folder + name;
        int ignored = 0;
        // Only hidden names are removed; name[0] exists because EndsWith needs at least one byte
        // before the ending. A failed removal is ignored and leaves the file for a later call.
        if (name[0] == '.' && Trusted(folder, name) && !platform::IsLocked(path))
            platform::RemoveFile(path, ignored);
    }
}

UntrustedJournals FindUntrustedJournals(const std::string& folder) {
    UntrustedJournals found;
    const platform::Privacy folderPrivacy = platform::FolderPrivacy(folder);
    // A missing folder reports nothing. A folder that exists but is not private is flagged whole,
    // and its files are not examined.
    if (folderPrivacy == platform::Privacy::Missing) return found;
    if (folderPrivacy != platform::Privacy::Private) {
        found.folder = true;
        return found;
    }
    for (const std::string_view end : {kUnfinished, kFinished}) {
        for (const std::string& name : NamesEndingWith(folder, end)) {
            if (!Trusted(folder, name)) found.journals.push_back(folder + name);
        }
    }
    return found;
}

}  // namespace kestrix::run
