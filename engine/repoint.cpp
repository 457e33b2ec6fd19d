/*
 * Records the folder renames of one run and rewrites paths read later to where their items are
 * now. It also collects the set of folders that hold a list of paths. record() numbers renames
 * from 0 in call order and copies each target, and each source seen for the first time, into
 * blocks owned by the object. The map's keys and targets are views into those blocks. repoint()
 * replays the renames over a path in that order, and repointItem() follows renames of the item
 * alone.
 */
#include "repoint.h"

#include <algorithm>
#include <limits>

namespace kestrix {

namespace {

// Keeps a lone "/" as it is; "/a//" becomes "/a".
std::string_view WithoutTrailingSlash(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

// The loop stops before a slash at 0, so the empty root prefix is never added; "/a/b/c" adds
// "/a/b", then "/a". The early return holds because every folder added had its parents added, or
// found known, in the same loop.
void HoldingFolders::addParentsOf(std::string_view path) {
    // Paths of one folder usually come together: stop at the first folder
    // already known, since its own parents are known too.
    for (std::size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        const std::string_view folder = path.substr(0, slash);
        if (folders_.find(folder) != folders_.end()) return;
        folders_.emplace(folder);
    }
}

bool HoldingFolders::contains(std::string_view folder) const {
    return folders_.find(WithoutTrailingSlash(folder)) != folders_.end();
}

std::string_view FolderMoves::keep(std::string_view text) {
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    // A new block is taken when there is none or the text does not fit the rest of the last one;
    // that rest stays unused. Blocks are never freed while the object lives, so every view handed
    // out stays valid, even after the object is moved.
    if (blocks_.empty() || text.size() > blockSize_ - blockUsed_) {
        blockSize_ = std::max(kBlock, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::copy(text.begin(), text.end(), at);
    blockUsed_ += text.size();
    return {at, text.size()};
}

const FolderMoves::Move* FolderMoves::From(const Moves& moves, std::size_t sequence) {
    // `first` holds the earliest sequence and `later` only grows in rising order, since count_
    // only increases, so lower_bound finds the first move at or after `sequence`.
    if (moves.first.sequence >= sequence) return &moves.first;
    const auto move = std::lower_bound(moves.later.begin(), moves.later.end(), sequence,
                                       [](const Move& m, std::size_t s) { return m.sequence < s; });
    return move == moves.later.end() ? nullptr : &*move;
}

void FolderMoves::record(std::string_view from, std::string_view to) {
    from = WithoutTrailingSlash(from);
    to = WithoutTrailingSlash(to);
    // An ignored rename takes no sequence number, so size() counts only recorded renames.
    if (from.empty() || from == to) return;
    const Move move{count_++, keep(to)};
    const auto known = moves_.find(from);
    // A path renamed again reuses the key already kept; only the new target is copied.
    if (known != moves_.end()) {
        known->second.later.push_back(move);
    } else {
        moves_.emplace(keep(from), Moves{move, {}});
    }
}

bool FolderMoves::movesAFolderOf(std::string_view path) const {
    if (count_ == 0) return false;
    // Searching from 1 skips the empty prefix before a leading slash; each prefix ending at a
    // slash is looked up, the item's own folder last.
    for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        if (moves_.find(path.substr(0, slash)) != moves_.end()) return true;
    }
    return false;
}

bool FolderMoves::movesItem(std::string_view path) const {
    return moves_.find(WithoutTrailingSlash(path)) != moves_.end();
}

std::string FolderMoves::repointItem(std::string_view path) const {
    std::string result(path);
    std::size_t nextSequence = 0;
    for (;;) {
        const auto found = moves_.find(WithoutTrailingSlash(result));
        if (found == moves_.end()) return result;
        const Move* move = From(found->second, nextSequence);
        if (!move) return result;
        // Renamed into another folder, whose folders may have moved: the whole way.
        const std::string_view folder = std::string_view(result).substr(0, result.rfind('/') + 1);
        // Only a rename to another name directly in the same folder stays in this loop ("/d/a" to
        // "/d/b"). A rename to "/e/a" may put the item under folders renamed later, so the whole
        // replay runs from the original path.
        if (move->to.size() <= folder.size() ||
            std::string_view(move->to).substr(0, folder.size()) != folder ||
            move->to.find('/', folder.size()) != std::string::npos) {
            return repoint(path, 0, true);
        }
        result = move->to;
        nextSequence = move->sequence + 1;
    }
}

std::string FolderMoves::repoint(std::string_view path, std::size_t since, bool itself) const {
    std::string result(path);
    if (since >= count_) return result;

    // Renames apply in the order they happened: find the earliest rename not
    // yet applied whose folder holds the path as it stands, apply it, and look
    // again among the later ones.
    std::size_t nextSequence = since;
    for (;;) {
        std::size_t bestSequence = std::numeric_limits<std::size_t>::max();
        std::size_t bestLength = 0;
        const std::string_view* bestTarget = nullptr;
        auto consider = [&](std::size_t length) {
            const auto found = moves_.find(std::string_view(result).substr(0, length));
            if (found == moves_.end()) return;
            const Move* move = From(found->second, nextSequence);
            // Each prefix offers its earliest rename from nextSequence on; the smallest sequence
            // among all prefixes wins.
            if (move && move->sequence < bestSequence) {
                bestSequence = move->sequence;
                bestLength = length;
                bestTarget = &move->to;
            }
        };
        for (std::size_t slash = result.find('/', 1); slash != std::string::npos;
             slash = result.find('/', slash + 1)) {
            consider(slash);
        }
        if (itself) consider(WithoutTrailingSlash(result).size());
        if (!bestTarget) return result;
        // Renames 0 "/a" to "/b" and 1 "/b/x" to "/c" take "/a/x/f" to "/b/x/f", then, from
        // sequence 1 on, to "/c/f". nextSequence only rises, so the loop ends within count_ steps.
        result.replace(0, bestLength, *bestTarget);
        nextSequence = bestSequence + 1;
    }
}

}  // namespace kestrix
