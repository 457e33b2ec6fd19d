/*
 * Reads and trims the finished journals kept in a folder. Each name ending ".done" or ".undone" is
 * a past run, and the names are sorted newest first for both the history and the search for a run
 * undo may take back. A past run is read from the journal's first and last bytes only: the header
 * at the start and the summary at the end. When there is no summary, the whole journal is read
 * instead.
 */
#include "run/run_history.h"

#include <algorithm>
#include <cstdlib>

#include "engine/path_parts.h"
#include "platform/file_ends.h"
#include "platform/process_token.h"
#include "platform/state_files.h"
#include "run/journal_store.h"
#include "run/rename_run.h"

namespace kestrix::run {

namespace {

constexpr std::string_view kFinished = ".done";
constexpr std::string_view kTakenBack = ".undone";
// The header is a few dozen bytes; the summary holds one folder's path.
constexpr std::size_t kHeadBytes = 1024;
// The summary is looked for within this many bytes at the journal's end.
constexpr std::size_t kTailBytes = 8192;

bool EndsWith(std::string_view text, std::string_view end) {
    // The name must be strictly longer than the suffix, so a name that is only ".done" does not
    // count as a journal.
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// The finished journals' names, newest first: run ids are fixed-width
// hexadecimal, so byte order is time order.
// Only the user's own journals in a private folder count.
std::vector<std::string> FinishedNames(const std::string& folder) {
    std::vector<std::string> names = OwnJournalNames(folder, [](std::string_view name) {
        return EndsWith(name, kFinished) || EndsWith(name, kTakenBack);
    });
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Run ids are compared without their suffix, so "x.done" and "x.undone" sort by id alone;
        // descending order puts the newest first.
        return std::string_view(a).substr(0, a.rfind('.')) > std::string_view(b).substr(0, b.rfind('.'));
    });
    return names;
}

std::string FolderOf(std::string_view path) {
    std::string_view folder = FolderPart(path);
    // FolderPart keeps the trailing '/', so "/a/b/c.txt" gives "/a/b", while the root "/" is left
    // whole.
    if (folder.size() > 1) folder.remove_suffix(1);
    return std::string(folder);
}

// The time at the start of a run id (NewRunId).
std::int64_t StartedMicros(std::string_view runId) {
    const std::string digits(runId.substr(0, 14));
    // The first 14 characters are parsed as hexadecimal; strtoull stops at the first character
    // that is not a hex digit and gives 0 when there is none.
    return static_cast<std::int64_t>(std::strtoull(digits.c_str(), nullptr, 16));
}

// A journal finished before runs had a summary: what it renamed, read whole.
std::optional<RunSummary> SummaryFromWhole(const std::string& path) {
    const JournalContents contents = ReadJournalFile(path);
    // An unfinished, damaged or unreadable journal gives no summary, and ReadPastRun then skips
    // the run.
    if (contents.error != 0 || contents.damaged || !contents.finished) return std::nullopt;
    const std::vector<RenamedEntry> renamed = RenamedEntries(contents);
    RunSummary summary;
    summary.items = static_cast<std::int64_t>(renamed.size());
    if (!renamed.empty()) {
        // For an undo the first renamed item's folder is taken from where it went, otherwise from
        // where it was.
        summary.firstFolder =
            FolderOf(contents.header.kind == RunKind::Undo ? renamed.front().to : renamed.front().from);
    }
    return summary;
}

std::optional<PastRun> ReadPastRun(const std::string& folder, const std::string& name) {
    const std::string path = folder + name;
    std::string head, tail;
    int error = 0;
    if (!platform::ReadFileEnds(path, kHeadBytes, kTailBytes, head, tail, error)) return std::nullopt;
    const std::optional<JournalHeader> header = HeaderAtStart(head);
    if (!header) return std::nullopt;
    std::optional<RunSummary> summary = SummaryAtEnd(tail);
    if (!summary) summary = SummaryFromWhole(path);
    if (!summary) return std::nullopt;
    PastRun run;
    run.runId = header->runId;
    run.kind = header->kind;
    run.startedMicros = StartedMicros(header->runId);
    run.items = summary->items;
    run.firstFolder = std::move(summary->firstFolder);
    run.recovered = summary->recovered;
    // A run counts as taken back when its summary says so or when MarkTakenBack renamed its
    // journal to ".undone".
    run.takenBack = summary->takenBack || EndsWith(name, kTakenBack);
    run.process = std::move(summary->process);
    return run;
}

}  // namespace

std::string TakenBackJournalPath(const std::string& folder, const std::string& runId) {
    return folder + runId + std::string(kTakenBack);
}

std::vector<PastRun> RunHistory(const std::string& folder) {
    std::vector<PastRun> runs;
    const std::vector<std::string> names = FinishedNames(folder);
    // Only the newest kHistoryLength names are read; one that cannot be read is skipped, so fewer
    // runs may come back.
    for (size_t i = 0; i < names.size() && i < kHistoryLength; ++i) {
        if (std::optional<PastRun> run = ReadPastRun(folder, names[i])) runs.push_back(std::move(*run));
    }
    return runs;
}

std::optional<PastRun> NewestRunToTakeBack(const std::string& folder) {
    const std::vector<std::string> names = FinishedNames(folder);
    for (size_t i = 0; i < names.size() && i < kHistoryLength; ++i) {
        // Only ".done" names within the history's length are candidates, newest first; ".undone"
        // names are skipped.
        if (!EndsWith(names[i], kFinished)) continue;
        std::optional<PastRun> run = ReadPastRun(folder, names[i]);
        if (run && run->canTakeBack()) return run;
    }
    return std::nullopt;
}

bool MarkTakenBack(const std::string& folder, const std::string& runId) {
    int error = 0;
    // The journal moves from its finished name to its taken-back name; the errno is dropped and
    // only success is reported.
    return platform::RenameFile(FinishedJournalPath(folder, runId), TakenBackJournalPath(folder, runId),
                                error);
}

void TrimHistory(const std::string& folder) {
    const std::vector<std::string> names = FinishedNames(folder);
    // Every name past the newest kHistoryLength is removed, taken-back journals included; a failed
    // removal is ignored.
    for (size_t i = kHistoryLength; i < names.size(); ++i) {
        int error = 0;
        platform::RemoveFile(folder + names[i], error);
    }
}

RunSummary SummaryOfRun(std::int64_t items, std::string_view firstPath) {
    RunSummary summary;
    summary.items = items;
    summary.firstFolder = FolderOf(firstPath);
    summary.process = platform::ProcessToken();
    return summary;
}

}  // namespace kestrix::run
