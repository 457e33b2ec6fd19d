/*
 * Builds and reads the run journal, a file of framed records. Each record is a 4-byte
 * little-endian payload length, a 4-byte CRC-32, a type byte and then the payload. The Append
 * functions write into a string: OpenRecord reserves the frame, the payload follows as varints,
 * prefix-shared paths and packed identities, and CloseRecord fills the frame in. Parse reads the
 * same layout from memory or from an own file. It checks each record's checksum in pieces before
 * taking the payload, then applies records to JournalContents in file order. The header must come
 * first, and the plan must be complete before any record that names plan indexes.
 */
#include "run/journal_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <zlib.h>

#include "platform/state_files.h"

namespace kestrix::run {

namespace {

constexpr std::string_view kMagic = "KESTRIX-RUN-JOURNAL";
// Bytes 0-3 hold the length, 4-7 the CRC and 8 the type. The CRC covers the length bytes, the type
// and the payload, but not its own four bytes.
constexpr size_t kFrameSize = 9;  // length, checksum, type
// Entries per plan record, so that no record grows without bound.
constexpr size_t kPlanChunk = 2048;

// These values are stored in byte 8 of every frame, so journals already written depend on them; a
// type not listed here makes ApplyRecord refuse the record.
enum RecordType : std::uint8_t {
    kHeader = 1,
    kPlan = 2,
    kPlanComplete = 3,
    kAmendments = 4,
    kOutcomes = 5,
    kStepBegin = 6,
    kStepEnd = 7,
    kFinished = 8,
    kIdentities = 9,
    kSummary = 10,
    kChoice = 11,
};

using Identity = platform::ItemIdentity;

// Little-endian: bytes 0x10 0x00 0x00 0x00 give 16. The unsigned char cast keeps a byte of 0x80 or
// more from sign-extending into the higher bits.
std::uint32_t GetU32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// Seven bits per byte, lowest first, with the high bit set on every byte but the last. For example
// 300 gives 0xAC then 0x02, and any value below 128 takes a single byte.
void PutVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Zigzag coding maps 0, -1, 1, -2 to 0, 1, 2, 3 so small negatives stay short; -1 becomes
// all-ones-but-last XOR all ones, which is 1. Reader::signedNumber undoes it.
void PutSigned(std::string& out, std::int64_t value) {
    PutVarint(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

// The length comes first, so an empty string is the single byte 0.
void PutBytes(std::string& out, std::string_view bytes) {
    PutVarint(out, bytes.size());
    out.append(bytes);
}

// For example "/a/b/x" and "/a/c" share 3 bytes. The limit keeps mismatch from running past the
// shorter view.
size_t SharedPrefix(std::string_view a, std::string_view b) {
    const size_t limit = std::min(a.size(), b.size());
    return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + limit, b.begin()).first - a.begin());
}

// A path as the length it shares with `previous` and the rest.
void PutPathAfter(std::string& out, std::string_view previous, std::string_view path) {
    // For example, previous "/home/u/a.txt" and path "/home/u/b.txt" share 8 bytes, so the record
    // holds 8 followed by the 5 bytes "b.txt".
    const size_t shared = SharedPrefix(previous, path);
    PutVarint(out, shared);
    PutBytes(out, path.substr(shared));
}

// A path after whichever of two earlier paths it shares more with (the
// choice in the lowest bit of the shared length).
void PutPathAfterEither(std::string& out, std::string_view first, std::string_view second,
                        std::string_view path) {
    const size_t withFirst = SharedPrefix(first, path);
    const size_t withSecond = SharedPrefix(second, path);
    // A tie goes to `first`, because the bit is set only when the second base shares strictly
    // more.
    const size_t shared = std::max(withFirst, withSecond);
    // Sharing 5 bytes with `second` is written as 11, and sharing 5 with `first` as 10;
    // Reader::pathAfterEither takes the bit back off.
    PutVarint(out, (shared << 1) | (withSecond > withFirst ? 1 : 0));
    PutBytes(out, path.substr(shared));
}

// What tells a new item from an old one under a reused inode number, after
// the size and time: a byte of flags, then each part it names.
enum IdentityExtra : std::uint8_t { kBirth = 1, kGeneration = 2, kMount = 4, kPrint = 8 };

// In the first byte, the low four bits hold the type, 0x10 marks inodeLasts, 0x20 hasTimes and
// 0x40 a following extras byte; 0x80 is never set, and Reader::identity refuses it. A mount of 0
// counts as none.
void PutIdentity(std::string& out, const Identity& identity) {
    const std::uint8_t extra = (identity.hasBirth ? kBirth : 0) | (identity.hasGeneration ? kGeneration : 0) |
                               (identity.mount != 0 ? kMount : 0) | (identity.hasPrint ? kPrint : 0);
    out.push_back(static_cast<char>(static_cast<std::uint8_t>(identity.type) |
                                    (identity.inodeLasts ? 0x10 : 0) | (identity.hasTimes ? 0x20 : 0) |
                                    (extra != 0 ? 0x40 : 0)));
    PutVarint(out, identity.inode);
    if (identity.hasTimes) {
        PutVarint(out, identity.size);
        PutSigned(out, identity.modifiedNs);
    }
    // Without extras neither the extras byte nor any of its parts is written, so a plain identity
    // costs only the first byte, the inode and, with times, size and time.
    if (extra == 0) return;
    out.push_back(static_cast<char>(extra));
    if (identity.hasBirth) PutSigned(out, identity.bornNs);
    if (identity.hasGeneration) PutVarint(out, identity.generation);
    if (identity.mount != 0) PutVarint(out, identity.mount);
    if (identity.hasPrint) PutVarint(out, identity.print);
}

// zlib's crc32 started from 0. The continuation in CloseRecord and ChecksumHolds chains further
// bytes onto this value.
std::uint32_t Checksum(const char* data, size_t size) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

// Frames the payload that was appended to `out` after `start` (where room for
// the frame was left).
void CloseRecord(std::string& out, size_t start, RecordType type) {
    const std::uint32_t length = static_cast<std::uint32_t>(out.size() - start - kFrameSize);
    char* frame = out.data() + start;
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    frame[8] = static_cast<char>(type);
    // The checksum runs over the length bytes, then continues from byte 8, where the type and
    // payload lie together, skipping bytes 4-7 that receive it.
    std::uint32_t crc = Checksum(frame, 4);
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(frame + 8), static_cast<uInt>(1 + length)));
    for (int i = 0; i < 4; ++i) frame[4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
}

// Everything appended to `out` from here until the matching CloseRecord becomes that record's
// payload; the nine zeros are overwritten there.
size_t OpenRecord(std::string& out) {
    const size_t start = out.size();
    out.append(kFrameSize, '\0');
    return start;
}

// A cursor over one payload. Each method returns false on running out of bytes or on a value it
// refuses, and callers give up at the first false. done() tells whether every byte was used, so
// trailing bytes make a record fail.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Reads at most ten bytes, for shifts 0 to 63; a tenth byte that still has its continuation
    // bit set fails.
    bool varint(std::uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= bytes_.size()) return false;
            const auto byte = static_cast<unsigned char>(bytes_[at_++]);
            value |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }
    // Values of 2^63 and above are refused, so counts and indexes stay non-negative when compared
    // as int64.
    bool number(std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!varint(raw)) return false;
        value = static_cast<std::int64_t>(raw);
        return value >= 0;
    }
    bool signedNumber(std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!varint(raw)) return false;
        // Undoes the zigzag: raw 3 gives 1 XOR -1, which is -2, and raw 4 gives 2.
        value = static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
        return true;
    }
    bool byte(std::uint8_t& value) {
        if (at_ >= bytes_.size()) return false;
        value = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }
    bool bytes(std::string& value) {
        std::uint64_t size = 0;
        // The size is compared with the bytes left rather than adding it to at_, so a huge varint
        // cannot wrap the sum.
        if (!varint(size) || size > bytes_.size() - at_) return false;
        value.assign(bytes_.substr(at_, size));
        at_ += size;
        return true;
    }
    bool pathAfter(std::string_view previous, std::string& path) {
        std::uint64_t shared = 0;
        std::string rest;
        // The shared length may not exceed the previous path; at the start of each record the
        // previous path is empty, so shared must be 0 there.
        if (!varint(shared) || shared > previous.size() || !bytes(rest)) return false;
        path.assign(previous.substr(0, shared));
        path += rest;
        return true;
    }
    bool pathAfterEither(std::string_view first, std::string_view second, std::string& path) {
        std::uint64_t coded = 0;
        std::string rest;
        if (!varint(coded)) return false;
        const std::string_view base = (coded & 1) ? second : first;
        const std::uint64_t shared = coded >> 1;
        if (shared > base.size() || !bytes(rest)) return false;
        path.assign(base.substr(0, shared));
        path += rest;
        return true;
    }
    bool identity(Identity& identity) {
        std::uint8_t flags = 0;
        // The low four bits must name a known Type; after the inode is read, a set 0x80 bit is
        // refused as well.
        if (!byte(flags) || (flags & 0x0F) > static_cast<std::uint8_t>(Identity::Type::Other)) return false;
        identity.type = static_cast<Identity::Type>(flags & 0x0F);
        identity.inodeLasts = flags & 0x10;
        identity.hasTimes = flags & 0x20;
        if ((flags & 0x80) || !varint(identity.inode)) return false;
        if (identity.hasTimes && !(varint(identity.size) && signedNumber(identity.modifiedNs))) return false;
        if (!(flags & 0x40)) return true;
        std::uint8_t extra = 0;
        // An extras byte must name at least one part and no unknown bit, matching PutIdentity,
        // which writes it only when it is nonzero.
        if (!byte(extra) || extra == 0 || (extra & ~(kBirth | kGeneration | kMount | kPrint))) return false;
        identity.hasBirth = extra & kBirth;
        identity.hasGeneration = extra & kGeneration;
        std::uint64_t generation = 0;
        if (identity.hasBirth && !signedNumber(identity.bornNs)) return false;
        // The generation is kept in 32 bits, so larger values are refused rather than cut.
        if (identity.hasGeneration && (!varint(generation) || generation > 0xFFFFFFFFu)) return false;
        identity.generation = static_cast<std::uint32_t>(generation);
        // The writer uses a mount of 0 to mean none, so a kMount flag followed by 0 cannot have
        // come from it.
        if ((extra & kMount) && (!varint(identity.mount) || identity.mount == 0)) return false;
        identity.hasPrint = extra & kPrint;
        return !identity.hasPrint || varint(identity.print);
    }
    bool done() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// The layout is items, first folder, a flags byte (0x01 recovered, 0x02 takenBack; other bits
// ignored) and process. AppendSummary writes the same order.
bool ParseSummary(std::string_view payload, RunSummary& summary) {
    Reader in(payload);
    std::int64_t items = 0;
    std::uint8_t flags = 0;
    if (!in.number(items) || !in.bytes(summary.firstFolder) || !in.byte(flags) || !in.bytes(summary.process))
        return false;
    summary.items = items;
    summary.recovered = flags & 0x01;
    summary.takenBack = flags & 0x02;
    return in.done();
}

// Step records accept only these four Intermediate kinds; any other byte makes the record count as
// damage.
bool ValidKind(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(platform::Intermediate::Temporary) ||
           kind == static_cast<std::uint8_t>(platform::Intermediate::SecondLink) ||
           kind == static_cast<std::uint8_t>(platform::Intermediate::Placeholder) ||
           kind == static_cast<std::uint8_t>(platform::Intermediate::Probe);
}

// Reads one record's payload into `contents`; false when it does not make sense.
bool ApplyRecord(std::uint8_t type, std::string_view payload, JournalContents& contents) {
    // Order rules enforced below: plan records come in sequence before PlanComplete. Identities,
    // amendments, outcomes, steps and the choice need the plan complete, and a summary needs
    // Finished first.
    Reader in(payload);
    switch (type) {
        case kPlan: {
            std::int64_t first = 0, count = 0;
            if (contents.planComplete || !in.number(first) || !in.number(count)) return false;
            // Plan chunks must arrive gapless and in order: after two records of 2048 entries, the
            // next must start at 4096.
            if (first != static_cast<std::int64_t>(contents.plan.size())) return false;
            // The previous paths start empty in each record, as in AppendPlanPart, so every plan
            // record decodes on its own.
            std::string previous, previousProposed;
            for (std::int64_t i = 0; i < count; ++i) {
                PlanEntry entry;
                if (!in.pathAfter(previous, entry.current) ||
                    !in.pathAfterEither(entry.current, previousProposed, entry.proposed)) {
                    return false;
                }
                previous = entry.current;
                previousProposed = entry.proposed;
                contents.plan.push_back(std::move(entry));
            }
            return in.done();
        }
        case kIdentities: {
            std::int64_t first = 0, count = 0;
            const auto size = static_cast<std::int64_t>(contents.plan.size());
            // Written as count > size - first so the check cannot overflow. For example, with 10
            // entries, first 8 and count 3 is refused.
            if (!contents.planComplete || !in.number(first) || !in.number(count) || first > size ||
                count > size - first) {
                return false;
            }
            for (std::int64_t i = first; i < first + count; ++i) {
                if (!in.identity(contents.plan[static_cast<size_t>(i)].identity)) return false;
            }
            return in.done();
        }
        case kPlanComplete: {
            std::int64_t count = 0;
            // The count must match the entries received. Outcomes are then sized to the plan, all
            // empty, so outcome records can index into them.
            if (!in.number(count) || count != static_cast<std::int64_t>(contents.plan.size())) return false;
            contents.planComplete = true;
            contents.outcomes.assign(contents.plan.size(), std::nullopt);
            return in.done();
        }
        case kAmendments: {
            std::int64_t count = 0;
            if (!contents.planComplete || !in.number(count)) return false;
            for (std::int64_t i = 0; i < count; ++i) {
                std::int64_t index = 0;
                PlanEntry entry;
                // An amendment replaces the whole entry at an existing index, including its
                // identity, and a later amendment of the same index wins.
                if (!in.number(index) || index >= static_cast<std::int64_t>(contents.plan.size()) ||
                    !in.bytes(entry.current) || !in.bytes(entry.proposed) || !in.identity(entry.identity)) {
                    return false;
                }
                contents.plan[static_cast<size_t>(index)] = std::move(entry);
            }
            return in.done();
        }
        case kOutcomes: {
            std::int64_t count = 0;
            if (!contents.planComplete || !in.number(count)) return false;
            for (std::int64_t i = 0; i < count; ++i) {
                std::int64_t index = 0;
                std::uint8_t flags = 0;
                OutcomeRecord record;
                // In the flags byte, the low four bits hold the Outcome, up to Failed, 0x10 says a
                // from/to pair follows, and 0x20 says an error follows.
                if (!in.number(index) || index >= static_cast<std::int64_t>(contents.plan.size()) ||
                    !in.byte(flags) || (flags & 0x0F) > static_cast<std::uint8_t>(Outcome::Failed)) {
                    return false;
                }
                record.outcome = static_cast<Outcome>(flags & 0x0F);
                if ((flags & 0x10) && (!in.bytes(record.from) || !in.bytes(record.to))) return false;
                std::int64_t error = 0;
                if ((flags & 0x20) && !in.signedNumber(error)) return false;
                // Without the 0x20 bit the error stays 0, which is what AppendOutcomeItem leaves
                // out.
                record.error = static_cast<std::int32_t>(error);
                contents.outcomes[static_cast<size_t>(index)] = std::move(record);
            }
            return in.done();
        }
        case kStepBegin:
        case kStepEnd: {
            StepRecord step;
            std::uint8_t kind = 0;
            if (!contents.planComplete || !in.number(step.index) || !in.byte(kind) || !ValidKind(kind) ||
                !in.bytes(step.path) || !in.done()) {
                return false;
            }
            step.kind = static_cast<platform::Intermediate>(kind);
            auto& open = contents.openSteps;
            if (type == kStepBegin) {
                open.push_back(std::move(step));
            } else {
                // An end removes the latest equal begin, searched from the back, so repeated
                // begins pair off last-in first-out. An end with no begin is ignored. What stays
                // in openSteps was begun and never ended.
                const auto begun = std::find(open.rbegin(), open.rend(), step);
                // std::next(begun).base() is the forward iterator to the same element the reverse
                // iterator names.
                if (begun != open.rend()) open.erase(std::next(begun).base());
            }
            return true;
        }
        case kFinished:
            // Finished has an empty payload; any byte in it makes done() false.
            contents.finished = true;
            return in.done();
        case kSummary: {
            RunSummary summary;
            // ParseSummary runs its own Reader over the payload and does the done() check itself.
            if (!contents.finished || !ParseSummary(payload, summary)) return false;
            contents.summary = std::move(summary);
            return true;
        }
        case kChoice: {
            std::uint8_t choice = 0;
            if (!contents.planComplete || !in.byte(choice) ||
                (choice != static_cast<std::uint8_t>(Settling::TakeBack) &&
                 choice != static_cast<std::uint8_t>(Settling::Keep))) {
                return false;
            }
            contents.settling = static_cast<Settling>(choice);
            return in.done();
        }
        default:
            return false;
    }
}

// The header holds the magic, a version from 1 to kJournalVersion, a RunKind from Rename to
// Settle, the run id and what it undoes. A later version fails here, and Parse uses LaterVersion
// to tell that case from damage.
bool ParseHeader(std::string_view payload, JournalHeader& header) {
    Reader in(payload);
    std::string magic;
    std::uint64_t version = 0;
    std::uint8_t kind = 0;
    // Version 1 journals (without the later parts of identities, settling
    // runs and choices) are still read: a finished one is what undo takes back.
    if (!in.bytes(magic) || magic != kMagic || !in.varint(version) || version < 1 ||
        version > kJournalVersion)
        return false;
    if (!in.byte(kind) || kind < static_cast<std::uint8_t>(RunKind::Rename) ||
        kind > static_cast<std::uint8_t>(RunKind::Settle)) {
        return false;
    }
    header.kind = static_cast<RunKind>(kind);
    return in.bytes(header.runId) && in.bytes(header.undoes) && in.done();
}

}  // namespace

namespace {

// No record the program writes comes near this (a plan record holds at most
// kPlanChunk entries of two paths); a length beyond it is damage, and no
// reader ever holds more than this of a journal at once.
constexpr std::uint32_t kLongestRecord = 64u << 20;
// A header longer than this counts neither as torn nor as a later version.
constexpr std::uint32_t kLongestHeader = 4096;
// Zeros where the last records should be (a power loss after the file grew
// and before its data reached the disk) are a torn end, up to this much.
constexpr std::uint64_t kLongestZeroTail = 1u << 20;

// The bytes of a journal, in memory or read piece by piece from its file.
class MemorySource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const { return bytes_.size(); }
    // Fails without copying when the range passes the end.
    bool read(std::uint64_t at, std::size_t size, std::string& out) {
        if (at > bytes_.size() || size > bytes_.size() - at) return false;
        out.assign(bytes_.substr(at, size));
        return true;
    }

private:
    std::string_view bytes_;
};

class FileSource {
public:
    explicit FileSource(platform::OwnFileReader& file) : file_(file) {}
    std::uint64_t size() const { return file_.size(); }
    // A short read returns false without setting failed_, so running into the end of the file is
    // not mistaken for an I/O error.
    bool read(std::uint64_t at, std::size_t size, std::string& out) {
        out.resize(size);
        const long long got = file_.readAt(at, out.data(), size);
        if (got < 0) failed_ = true;
        return got == static_cast<long long>(size);
    }
    bool failed() const { return failed_; }

private:
    platform::OwnFileReader& file_;
    bool failed_ = false;
};

// The CRC of a whole record, read in pieces, so that a record whose checksum
// does not hold is never held in memory whole.
template <class Source>
bool ChecksumHolds(Source& source, std::uint64_t at, std::uint32_t length, std::string& piece) {
    // The record is checksummed 64 KiB at a time, so a damaged length below kLongestRecord is
    // never read whole.
    constexpr std::size_t kPiece = 1 << 16;
    if (!source.read(at, kFrameSize, piece)) return false;
    const std::uint32_t expected = GetU32(piece.data() + 4);
    std::uint32_t crc = Checksum(piece.data(), 4);
    crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(piece.data() + 8), 1));
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, length - done));
        if (!source.read(at + kFrameSize + done, size, piece)) return false;
        crc = static_cast<std::uint32_t>(
            crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(size)));
        done += size;
    }
    return crc == expected;
}

// Whether the bytes from `at` on are the start of the header the program
// writes, cut short: the file ends before the header record does.
template <class Source>
bool TornHeader(Source& source, std::string& piece) {
    // A torn header is at most a frame plus kLongestHeader bytes, so the whole file is read at
    // once.
    const std::uint64_t size = source.size();
    if (size == 0 || size > kFrameSize + kLongestHeader || !source.read(0, size, piece)) return false;
    // Once the length bytes are there, they must be plausible and must point past the end of the
    // file. For example, a 5-byte file announcing 40 bytes passes, since 9 + 40 > 5.
    if (size >= 4) {
        const std::uint32_t length = GetU32(piece.data());
        if (length > kLongestHeader || kFrameSize + length <= size) return false;
    }
    if (size > 8 && static_cast<std::uint8_t>(piece[8]) != kHeader) return false;
    std::string start(1, static_cast<char>(kMagic.size()));
    start += kMagic;
    const std::string_view payload =
        std::string_view(piece).substr(std::min<std::uint64_t>(size, kFrameSize));
    // The payload bytes present must begin the way AppendHeader's payload does: the one-byte
    // length of the magic, then the magic. A file of 8 bytes or fewer has no payload yet and
    // passes this check.
    return start.compare(0, std::min(start.size(), payload.size()), payload.substr(0, start.size())) == 0;
}

// The header's magic holds and its version is a later one.
bool LaterVersion(std::string_view payload) {
    // Lets a journal from a later program be told apart from a damaged one, so it is left alone
    // rather than reported as damage.
    Reader in(payload);
    std::string magic;
    std::uint64_t version = 0;
    return in.bytes(magic) && magic == kMagic && in.varint(version) && version > kJournalVersion;
}

// Zeros after the last intact record, for at most kLongestZeroTail bytes, are taken as writes that
// never reached the disk.
template <class Source>
bool ZerosUpTo(Source& source, std::uint64_t at, std::string& piece) {
    const std::uint64_t rest = source.size() - at;
    if (rest > kLongestZeroTail || !source.read(at, static_cast<std::size_t>(rest), piece)) return false;
    return std::all_of(piece.begin(), piece.end(), [](char c) { return c == '\0'; });
}

// Reads records from offset 0 until the end, the first damage or a torn end, applying each to the
// contents as it goes; what was applied before a stop is kept.
template <class Source>
JournalContents Parse(Source& source) {
    JournalContents contents;
    std::string piece;
    std::string payload;
    const std::uint64_t size = source.size();
    std::uint64_t at = 0;
    // Records are read one at a time: length and type first, the checksum
    // over the record in pieces, and only then the payload whole. `whole`:
    // the record's length fits in the file.
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    bool whole = false;
    // Returns true only when a whole record fits, its checksum holds and its payload was read.
    // When it fails, `whole` tells a record whose length fit but was bad from a frame cut short or
    // of impossible length.
    auto next = [&]() {
        whole = false;
        if (size - at < kFrameSize || !source.read(at, kFrameSize, piece)) return false;
        length = GetU32(piece.data());
        type = static_cast<std::uint8_t>(piece[8]);
        if (length > kLongestRecord || length > size - at - kFrameSize) return false;
        whole = true;
        return ChecksumHolds(source, at, length, piece) && source.read(at + kFrameSize, length, payload);
    };
    if (next() && type == kHeader && ParseHeader(payload, contents.header)) {
        contents.readable = true;
    } else {
        // A whole header of sane length that did not parse is checked again as a possible later
        // version.
        if (whole && type == kHeader && length <= kLongestHeader) {
            contents.laterVersion = ChecksumHolds(source, 0, length, piece) &&
                                    source.read(kFrameSize, length, payload) && LaterVersion(payload);
        }
        // A header counts as torn only when it did not fit in the file; otherwise its failure is
        // damage.
        contents.headerTorn = !contents.laterVersion && !whole && TornHeader(source, piece);
        contents.damaged = !contents.laterVersion && !contents.headerTorn;
        // After a damaged header, what follows may still tell where the run's items are.
        if (!contents.damaged || !whole) return contents;
    }
    // Skips the header by the length the first next() read. A damaged but whole header gets here
    // too, and the records after it are still read.
    at = kFrameSize + length;
    while (at < size) {
        if (!next()) {
            // A record cut short by the end of the file is a torn last write,
            // and so are zeros where the last writes should be; anything else
            // is damage.
            const bool torn = !whole && (size - at < kFrameSize || length <= kLongestRecord);
            if (!torn && !ZerosUpTo(source, at, piece)) contents.damaged = true;
            break;
        }
        // A second header anywhere, or any record ApplyRecord refuses, stops reading as damage.
        if (type == kHeader || !ApplyRecord(type, payload, contents)) {
            contents.damaged = true;
            break;
        }
        at += kFrameSize + length;
    }
    return contents;
}

}  // namespace

JournalContents ParseJournal(std::string_view bytes) {
    MemorySource source(bytes);
    return Parse(source);
}

// Opens only through OwnFileReader, so a file that is not the user's own, or that others may
// write, is not parsed; contents.error then holds its errno, or EIO.
JournalContents ReadJournalFile(const std::string& path) {
    platform::OwnFileReader file;
    if (!file.open(path)) {
        JournalContents contents;
        contents.error = file.error() ? file.error() : EIO;
        return contents;
    }
    FileSource source(file);
    JournalContents contents = Parse(source);
    // A read error part way still returns what was parsed before it, with the errno set.
    if (source.failed()) contents.error = file.error() ? file.error() : EIO;
    return contents;
}

// Always writes the current kJournalVersion.
void AppendHeader(const JournalHeader& header, std::string& out) {
    const size_t start = OpenRecord(out);
    PutBytes(out, kMagic);
    PutVarint(out, kJournalVersion);
    out.push_back(static_cast<char>(header.kind));
    PutBytes(out, header.runId);
    PutBytes(out, header.undoes);
    CloseRecord(out, start, kHeader);
}

// `first` must not exceed plan.size(). Each call writes up to kPlanChunk entries and returns where
// the next call starts.
size_t AppendPlanPart(const std::vector<PlanEntry>& plan, size_t first, std::string& out) {
    const size_t count = std::min(kPlanChunk, plan.size() - first);
    const size_t start = OpenRecord(out);
    PutVarint(out, first);
    PutVarint(out, count);
    // Restarted for each record, matching the decoder, which also starts each plan record from
    // empty paths.
    std::string_view previous, previousProposed;
    for (size_t i = first; i < first + count; ++i) {
        PutPathAfter(out, previous, plan[i].current);
        PutPathAfterEither(out, plan[i].current, previousProposed, plan[i].proposed);
        previous = plan[i].current;
        previousProposed = plan[i].proposed;
    }
    CloseRecord(out, start, kPlan);
    return first + count;
}

void AppendPlanComplete(size_t count, std::string& out) {
    const size_t start = OpenRecord(out);
    PutVarint(out, count);
    CloseRecord(out, start, kPlanComplete);
}

// For 5000 entries it writes plan records of 2048, 2048 and 904, then PlanComplete of 5000. An
// empty plan gives only PlanComplete of 0.
void AppendPlan(const std::vector<PlanEntry>& plan, std::string& out) {
    for (size_t first = 0; first < plan.size();) first = AppendPlanPart(plan, first, out);
    AppendPlanComplete(plan.size(), out);
}

size_t AppendIdentitiesPart(const std::vector<PlanEntry>& plan, size_t first, std::string& out) {
    return AppendIdentitiesPart(plan, first, plan.size(), out);
}

size_t AppendIdentitiesPart(const std::vector<PlanEntry>& plan, size_t first, size_t end, std::string& out) {
    // `end` is clipped to the plan, and `first` must not exceed the clipped end. For example,
    // first 4000 and end 9000 on a 5000-entry plan writes 1000 entries and returns 5000.
    const size_t count = std::min(kPlanChunk, std::min(end, plan.size()) - first);
    const size_t start = OpenRecord(out);
    PutVarint(out, first);
    PutVarint(out, count);
    for (size_t i = first; i < first + count; ++i) PutIdentity(out, plan[i].identity);
    CloseRecord(out, start, kIdentities);
    return first + count;
}

void AppendIdentities(const std::vector<PlanEntry>& plan, std::string& out) {
    for (size_t first = 0; first < plan.size();) first = AppendIdentitiesPart(plan, first, out);
}

// Amendments carry whole paths rather than shared prefixes, since the entries they change need not
// be neighbours; `first` must not exceed changed.size().
size_t AppendAmendmentsPart(const std::vector<std::pair<std::int64_t, PlanEntry>>& changed, size_t first,
                            std::string& out) {
    const size_t count = std::min(kPlanChunk, changed.size() - first);
    const size_t start = OpenRecord(out);
    PutVarint(out, count);
    for (size_t i = first; i < first + count; ++i) {
        const auto& [index, entry] = changed[i];
        PutVarint(out, static_cast<std::uint64_t>(index));
        PutBytes(out, entry.current);
        PutBytes(out, entry.proposed);
        PutIdentity(out, entry.identity);
    }
    CloseRecord(out, start, kAmendments);
    return first + count;
}

void AppendAmendments(const std::vector<std::pair<std::int64_t, PlanEntry>>& changed, std::string& out) {
    for (size_t first = 0; first < changed.size();) first = AppendAmendmentsPart(changed, first, out);
}

// Adds one item to `items` without a frame. AppendOutcomesRecord later frames a batch with its
// count, which must equal the items added. Empty from and to mean no repointing, and a zero error
// is left out.
void AppendOutcomeItem(std::int64_t index, Outcome outcome, std::int32_t error, std::string_view from,
                       std::string_view to, std::string& items) {
    PutVarint(items, static_cast<std::uint64_t>(index));
    const bool repointed = !from.empty() || !to.empty();
    items.push_back(static_cast<char>(static_cast<std::uint8_t>(outcome) | (repointed ? 0x10 : 0) |
                                      (error != 0 ? 0x20 : 0)));
    if (repointed) {
        PutBytes(items, from);
        PutBytes(items, to);
    }
    if (error != 0) PutSigned(items, error);
}

// A count of 0 writes no record at all.
void AppendOutcomesRecord(std::size_t count, std::string_view items, std::string& out) {
    if (count == 0) return;
    const size_t start = OpenRecord(out);
    PutVarint(out, count);
    out.append(items);
    CloseRecord(out, start, kOutcomes);
}

// All the given outcomes go into one record, unlike plan and amendment records, which are cut into
// chunks of kPlanChunk.
void AppendOutcomes(const std::vector<std::pair<std::int64_t, OutcomeRecord>>& outcomes, std::string& out) {
    std::string items;
    for (const auto& [index, record] : outcomes) {
        AppendOutcomeItem(index, record.outcome, record.error, record.from, record.to, items);
    }
    AppendOutcomesRecord(outcomes.size(), items, out);
}

void AppendStep(bool begin, const StepRecord& step, std::string& out) {
    const size_t start = OpenRecord(out);
    PutVarint(out, static_cast<std::uint64_t>(step.index));
    out.push_back(static_cast<char>(step.kind));
    PutBytes(out, step.path);
    CloseRecord(out, start, begin ? kStepBegin : kStepEnd);
}

// A frame with an empty payload.
void AppendFinished(std::string& out) { CloseRecord(out, OpenRecord(out), kFinished); }

void AppendSummary(const RunSummary& summary, std::string& out) {
    const size_t start = OpenRecord(out);
    PutVarint(out, static_cast<std::uint64_t>(summary.items));
    PutBytes(out, summary.firstFolder);
    out.push_back(static_cast<char>((summary.recovered ? 0x01 : 0) | (summary.takenBack ? 0x02 : 0)));
    PutBytes(out, summary.process);
    CloseRecord(out, start, kSummary);
}

namespace {

// The intact record that starts at `at` (and ends where `bytes` do, when
// `toTheEnd`): its type, then its payload.
std::optional<std::string_view> RecordAt(std::string_view bytes, size_t at, bool toTheEnd) {
    // `at` must not exceed bytes.size(). The result begins at frame byte 8, so its first byte is
    // the type and the rest is the payload.
    if (bytes.size() - at < kFrameSize) return std::nullopt;
    const char* frame = bytes.data() + at;
    const std::uint32_t length = GetU32(frame);
    if (length > bytes.size() - at - kFrameSize) return std::nullopt;
    // For example, a 40-byte tail with a frame at 11 must announce exactly 20 payload bytes.
    if (toTheEnd && length != bytes.size() - at - kFrameSize) return std::nullopt;
    std::uint32_t crc = Checksum(frame, 4);
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(frame + 8), static_cast<uInt>(1 + length)));
    if (crc != GetU32(frame + 4)) return std::nullopt;
    return bytes.substr(at + kFrameSize - 1, length + 1);  // the type, then the payload
}

}  // namespace

std::optional<JournalHeader> HeaderAtStart(std::string_view head) {
    // `head` need only hold the first record; any bytes after it are ignored.
    const auto record = RecordAt(head, 0, false);
    JournalHeader header;
    if (!record || static_cast<std::uint8_t>(record->front()) != kHeader ||
        !ParseHeader(record->substr(1), header)) {
        return std::nullopt;
    }
    return header;
}

std::optional<RunSummary> SummaryAtEnd(std::string_view tail) {
    // The summary is the last record: the one frame that ends exactly at the
    // end of the file, its checksum holding.
    for (size_t at = tail.size() < kFrameSize ? 0 : tail.size() - kFrameSize + 1; at-- > 0;) {
        // The cheap tests come first: the length must reach exactly the end of the tail, and the
        // type must be kSummary. Payload bytes that merely look like such a frame then fail the
        // checksum, and the search goes on.
        if (GetU32(tail.data() + at) != tail.size() - at - kFrameSize ||
            static_cast<std::uint8_t>(tail[at + kFrameSize - 1]) != kSummary) {
            continue;
        }
        const auto record = RecordAt(tail, at, true);
        RunSummary summary;
        if (record && ParseSummary(record->substr(1), summary)) return summary;
    }
    return std::nullopt;
}

// A single byte holding the Settling value; ApplyRecord accepts only TakeBack or Keep.
void AppendChoice(Settling choice, std::string& out) {
    const size_t start = OpenRecord(out);
    out.push_back(static_cast<char>(choice));
    CloseRecord(out, start, kChoice);
}

}  // namespace kestrix::run
