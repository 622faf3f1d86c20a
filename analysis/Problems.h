/*
 * Catalogues every kind of damage a check can report, with the name reports print, whether it
 * belongs to a chunk or a record, the condition that finds it, and what it means for the
 * recording. Problem looks an entry up by using the enum value as an index into ProblemTable, so
 * the table's order must match the enum. The static_assert at the end checks that order at compile
 * time. OnlyPayloadsShow singles out the kinds a tables-only walk cannot find.
 */
#pragma once

#include "base/KindTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelin {

// What a damaged recording shows, in the order a check reports them within
// a chunk: the chunk's own problems, then its records'.
enum class TProblemKind : std::uint8_t {
    // Each value indexes ProblemTable and counts arrays sized by it, so a new kind needs a table
    // entry at the same position.
    FileCut,
    FileShrank,
    StreamEmpty,
    ReadError,
    ArchiveDamaged,
    TableTooLarge,
    SequenceIndexWrong,
    MasterChunkMisplaced,
    ZeroChunk,
    // This kind and the two after it are record problems; every kind above belongs to a chunk.
    PayloadOverrun,
    // The only kind a quick walk never reports, since it needs the payload's bytes.
    PesHeaderMissing,
    UnknownType,
};

// Whether a problem belongs to a chunk or to one record of its table.
enum class TProblemPlace : std::uint8_t { Chunk, Record };

struct TProblemEntry {
    TProblemKind Kind;
    std::string_view Name; // as reports name it
    TProblemPlace Place;
    // The condition that raises the problem, in words for the reader of a report.
    std::string_view FoundWhen;
    std::string_view Meaning; // what it means for a recording
};

// The size 12 must equal the number of enumerators, or Problem would index past the table's end.
inline constexpr std::array<TProblemEntry, 12> ProblemTable{{
    {TProblemKind::FileCut, "file-cut", TProblemPlace::Chunk, "the stream ends inside this chunk",
     "the recording was cut short, by an interrupted copy or a full disk; what the last chunk "
     "held past the end is lost"},
    {TProblemKind::FileShrank, "file-shrank", TProblemPlace::Chunk,
     "the file became shorter while it was walked: a read met its end before what was read of it, "
     "or before what it held when it was opened; told at the chunk the walk was reading, with the "
     "sizes and the chunk the stream now ends in",
     "the file was cut while it was read, by a copy, a recorder or a tool writing it: the "
     "recording is not there past its new end, and what was read of the part cut off is gone"},
    {TProblemKind::StreamEmpty, "stream-empty", TProblemPlace::Chunk,
     "the file, standard input or the archive's .ty parts hold no byte",
     "nothing was recorded or copied: a copy that made the file and wrote nothing, or not the "
     "file meant"},
    {TProblemKind::ReadError, "read-error", TProblemPlace::Chunk,
     "reading the stream failed inside this chunk (an input/output error, not its end)",
     "the disk or the copy fails here: this chunk and all that follows were not read, and the "
     "recording may go on past them"},
    {TProblemKind::ArchiveDamaged, "archive-damaged", TProblemPlace::Chunk,
     "a .tmf archive whose members stop short: a member cut short, a header that is not a tar "
     "header (its checksum or size field wrong), or no .ty member at all; told at the chunk "
     "where the stream ends, with where the damage lies in the archive",
     "the archive was cut or overwritten: the stream ends there, and the recording's parts "
     "behind the damage, if any, are not read"},
    {TProblemKind::TableTooLarge, "table-too-large", TProblemPlace::Chunk,
     "record count above 8191 in a chunk that is not a master chunk (master: first bytes F5 46 "
     "7A BD)",
     "the chunk was overwritten by other data: none of its records can be read, about 128 KiB "
     "of the programme is gone"},
    {TProblemKind::SequenceIndexWrong, "sequence-index-wrong", TProblemPlace::Chunk,
     "a chunk with a 16-bit count whose bytes 2-3, other than FF FF, do not name the record "
     "that starts the sequence header (a video record of subtype 0x7) in its table",
     "the table was overwritten or shifted: players that seek to the chunk's sequence header "
     "land on the wrong record, or find none"},
    {TProblemKind::MasterChunkMisplaced, "master-chunk-misplaced", TProblemPlace::Chunk,
     "a master chunk at a chunk number that is not a multiple of 4,096",
     "parts of recordings were joined badly, or chunks went missing before it: the recorder's "
     "seek table no longer matches the chunks"},
    {TProblemKind::ZeroChunk, "zero-chunk", TProblemPlace::Chunk, "all 131,072 bytes are zero",
     "a gap the recorder or a copy tool filled with zeros: a moment of picture and sound is "
     "missing"},
    {TProblemKind::PayloadOverrun, "payload-overrun", TProblemPlace::Record,
     "the first audio or video record of a chunk whose payload reaches past the chunk's end "
     "(cursor + size > 131,072)",
     "the sizes in the table no longer locate the payloads: from this record on, the chunk's "
     "audio and video cannot be trusted"},
    {TProblemKind::PesHeaderMissing, "pes-header-missing", TProblemPlace::Record,
     "a record of a subtype whose payload is a PES header (see Record types) in which no 00 00 "
     "01 with a stream id (E0-EF video, C0-DF MPEG audio, BD AC-3 audio) starts at any of the "
     "first five bytes, where players look for it",
     "the table and the payloads disagree: the frames this header announces lose their "
     "timestamp, and players drop or misplace them"},
    {TProblemKind::UnknownType, "unknown-type", TProblemPlace::Record,
     "a type byte that is not one of the record types recorders write (see Record types)",
     "a table entry no recorder writes: the table is damaged at this record"},
}};

// A constant-time lookup that depends on entry i having Kind equal to i.
constexpr const TProblemEntry& Problem(TProblemKind kind) noexcept
{
    return ProblemTable[static_cast<std::size_t>(kind)];
}

// Whether only the payloads show the kind, so that a quick walk, which reads
// the record tables alone, never finds it. It finds every other kind as the
// full walk does, read errors in the bytes it reads.
constexpr bool OnlyPayloadsShow(TProblemKind kind) noexcept
{
    return kind == TProblemKind::PesHeaderMissing;
}

// Compilation fails when InKindOrder rejects the table's order.
static_assert(InKindOrder(ProblemTable), "the table is in the order of the kinds");

} // namespace ravelin
