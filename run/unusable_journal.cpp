/*
 * Handles a journal that a later start cannot use as it stands. SettleUnusableJournal holds the
 * journal open while it reads it, and returns journals that belong to another user or come from a
 * later version untouched. A damaged journal, or one whose plan was cut off after its run's
 * intermediate names appeared, is settled by Settler and then renamed aside with a ".damaged"
 * ending. Settler first settles the open steps the journal records. Then, for a well-formed run
 * id, it scans every folder involved for names carrying the run's intermediate prefix.
 */
#include "run/unusable_journal.h"

#include <cerrno>
#include <set>
#include <unordered_set>

#include "engine/path_parts.h"
#include "platform/folders.h"
#include "platform/item_identity.h"
#include "platform/rename.h"
#include "platform/state_files.h"
#include "run/journal_format.h"
#include "run/journal_writer.h"

namespace kestrix::run {

namespace {

constexpr std::string_view kUnfinished = ".journal";
constexpr std::string_view kFinished = ".done";

// The run id a journal's name carries ("<run id>.journal").
std::string RunIdOfName(std::string_view name) {
    // Example: "0123abcd.journal" gives "0123abcd"; a name with neither ending gives an empty id,
    // which LooksLikeRunId rejects.
    for (const std::string_view end : {kUnfinished, kFinished}) {
        if (name.size() > end.size() && name.substr(name.size() - end.size()) == end)
            return std::string(name.substr(0, name.size() - end.size()));
    }
    return std::string();
}

// A run id as NewRunId makes them: hexadecimal digits only.
bool LooksLikeRunId(const std::string& id) {
    // The id must be 1 to 32 lowercase hex digits; it later builds the intermediate prefix the
    // folders are scanned for.
    if (id.empty() || id.size() > 32) return false;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::set<std::string> FoldersOf(const JournalContents& contents) {
    std::set<std::string> folders;
    for (const PlanEntry& entry : contents.plan) {
        // Both paths' folders are collected, deduplicated and ordered by the set.
        folders.emplace(FolderPart(entry.current));
        folders.emplace(FolderPart(entry.proposed));
    }
    return folders;
}

class Settler {
public:
    Settler(const JournalContents& contents, std::string runId, UnusableJournal& result)
        : contents_(contents), runId_(std::move(runId)), result_(result), renamer_(runId_) {}

    void settle() {
        std::set<std::string> folders = FoldersOf(contents_);
        for (const StepRecord& step : contents_.openSteps) folders.emplace(FolderPart(step.path));
        for (const StepRecord& step : contents_.openSteps) settleStep(step);
        // Without a well-formed run id the folder scan is skipped; the open steps above are still
        // settled.
        if (!LooksLikeRunId(runId_)) return;
        for (const std::string& folder : folders) settleFolder(folder);
    }

private:
    void problem(SettleProblem problem) { result_.problems.push_back(std::move(problem)); }

    const PlanEntry* entry(std::int64_t index) const {
        // An out-of-range index gives null, including the -1 that settleTemporary uses for a name
        // it could not parse.
        if (index < 0 || index >= static_cast<std::int64_t>(contents_.plan.size())) return nullptr;
        return &contents_.plan[static_cast<size_t>(index)];
    }

    void settleStep(const StepRecord& step) {
        const PlanEntry* planned = entry(step.index);
        if (step.kind == platform::Intermediate::Placeholder) {
            // Ours only while the item has not been renamed over it: its old name still holds it.
            if (!planned || !platform::Exists(planned->current)) return;
            if (platform::RemovePlaceholder(step.path).ok) ++result_.settled;
        } else if (step.kind == platform::Intermediate::SecondLink) {
            // The second name is removed only while both names lead to the same file, so a
            // different item under either name is left alone.
            if (planned && platform::SameFile(planned->current, step.path) &&
                platform::RemoveSecondName(planned->current, step.path).ok) {
                ++result_.settled;
            }
        }
    }

    void settleFolder(const std::string& folder) {
        std::unordered_set<std::string> names;
        if (!platform::NamesIn(folder, names)) return;
        const std::string prefix = platform::IntermediatePrefix(runId_);
        for (const std::string& name : names) {
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string rest = name.substr(prefix.size());
            const std::string path = folder + name;
            // Probe names are removed outright and never renamed; the result of the removal is not
            // checked.
            if (rest.compare(0, 5, "probe") == 0) {
                platform::RemovePlaceholder(path);
                continue;
            }
            settleTemporary(folder, path, rest);
        }
    }

    // "<index>.tmp": the item of entry `index`, parked on its way to another
    // letter case of its name, in its own folder.
    void settleTemporary(const std::string& folder, const std::string& path, const std::string& rest) {
        std::int64_t index = -1;
        // Only digits followed by ".tmp" are accepted, at least 1 and at most 19 of them: "12.tmp"
        // gives index 12.
        if (rest.size() > 4 && rest.size() < 24 && rest.compare(rest.size() - 4, 4, ".tmp") == 0 &&
            rest.find_first_not_of("0123456789") == rest.size() - 4) {
            index = std::stoll(rest.substr(0, rest.size() - 4));
        }
        const PlanEntry* planned = entry(index);
        if (!planned) {
            problem(SettleProblem::Words(path, "dziennik nie mówi, jaką nazwę miał ten plik lub katalog"));
            return;
        }
        platform::RenameResult result;
        // The entry's old name is tried first and its new name next; only EEXIST moves on to the
        // next name, and any other failure is reported at once.
        for (const std::string_view name : {NamePart(planned->current), NamePart(planned->proposed)}) {
            result = renamer_.rename(path, folder + std::string(name), index);
            if (result.ok) {
                ++result_.settled;
                return;
            }
            if (result.error != EEXIST) break;
        }
        problem(SettleProblem::OfRename(path, result));
    }

    const JournalContents& contents_;
    std::string runId_;
    UnusableJournal& result_;
    platform::Renamer renamer_;
};

}  // namespace

bool CutAfterItsRunBegan(const JournalContents& contents) {
    // Only a readable journal with an incomplete plan and a well-formed run id can qualify; any
    // name with the run's prefix in one of its plan's folders makes it count.
    if (!contents.readable || contents.planComplete || !LooksLikeRunId(contents.header.runId)) return false;
    const std::string prefix = platform::IntermediatePrefix(contents.header.runId);
    for (const std::string& folder : FoldersOf(contents)) {
        std::unordered_set<std::string> names;
        if (!platform::NamesIn(folder, names)) continue;
        for (const std::string& name : names) {
            if (name.compare(0, prefix.size(), prefix) == 0) return true;
        }
    }
    return false;
}

UnusableJournal SettleUnusableJournal(const std::string& folder, const std::string& path) {
    UnusableJournal result;
    result.path = path;
    // Held while it is looked at, so that no other start settles it at the same time.
    JournalWriter holder;
    // If the journal cannot be opened, the result goes back with only its path set.
    if (!holder.openExisting(path)) return result;
    const JournalContents contents = ReadJournalFile(path);
    if (contents.error == EPERM) {
        result.kind = UnusableJournal::Kind::NotOwn;
        return result;
    }
    if (contents.laterVersion) {
        result.kind = UnusableJournal::Kind::LaterVersion;
        return result;
    }
    // A journal with nothing wrong goes back neither settled nor renamed.
    if (!contents.damaged && contents.error == 0 && !CutAfterItsRunBegan(contents)) return result;

    result.kind = UnusableJournal::Kind::Damaged;
    const std::string name(NamePart(path));
    // When the header cannot be read, the run id comes from the journal's name.
    const std::string runId = contents.readable ? contents.header.runId : RunIdOfName(name);
    Settler(contents, runId, result).settle();

    // Kept beside the others under a name no start reads again.
    for (int attempt = 1; attempt < 100; ++attempt) {
        // Example: "abc.journal" is kept as "abc.journal.damaged", then "abc.journal-2.damaged"
        // and so on up to "-99".
        const std::string keptAt =
            folder + name + (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + ".damaged";
        if (platform::Exists(keptAt)) continue;
        // Only the first free name is tried; the loop stops even when that rename fails, and the
        // holder's errno is reported below.
        if (holder.renameTo(keptAt)) result.keptAt = keptAt;
        break;
    }
    if (result.keptAt.empty()) {
        // EEXIST stands for every candidate name being taken, in which case no rename was tried.
        result.problems.push_back(SettleProblem::System(path, holder.error() ? holder.error() : EEXIST));
    }
    return result;
}

}  // namespace kestrix::run
