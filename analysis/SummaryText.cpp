/*
 * Builds the short summary table from a stream summary: a chunks line, archive members, layout and
 * read notes, records and duration, totals by media kind and by type, and a problems line. Small
 * helpers each format one piece, and SummaryText joins them in a fixed order. Only the problems
 * line moves: last as printed, or first with each kind on a line of its own for ProblemsFirst.
 */
#include "SummaryText.h"

#include "base/HexText.h"
#include "base/SafeText.h"
#include "base/TextFormat.h"
#include "stream/PesHeader.h"

#include <cinttypes>
#include <string>

namespace ravelin {
namespace {

// A missing PTS shows as "-", so a kind with no PTS still fills both time columns of its row.
std::string PtsTime(const std::optional<std::uint64_t>& pts)
{
    return pts ? ClockText(PtsMilliseconds(*pts)) : "-";
}

// Field widths match the header line that SummaryText writes above the rows: the kind is padded to
// 7, records to 9 and bytes to 13, then first and last PTS.
std::string MediaRow(const char* kind, const TMediaTotals& media)
{
    return Format("%-7s %9" PRId64 " %13" PRIu64 "  %-14s %s\n", kind, media.Records, media.Bytes,
                  PtsTime(media.PtsMin).c_str(), PtsTime(media.PtsMax).c_str());
}

// One line a member: its name, size and place, and for a part the chunks
// of the stream it holds.
std::string ArchiveLines(const TArchiveContents& archive)
{
    std::string text;
    for (const TArchiveMember& member : archive.Members) {
        // Only the first member's line finds the text still empty, so it alone opens with "archive
        // "; the rest indent by the same ten characters, and their names line up.
        text += (text.empty() ? "archive   " : "          ") + EscapeControls(member.Name);
        text += Format(": %" PRId64 " bytes at %" PRId64, member.Size, member.FileOffset);
        // A member that holds fewer bytes than its size also shows how many it holds.
        if (member.Held < member.Size)
            text += Format(", cut to %" PRId64, member.Held);
        // The range runs from the chunk of the part's first stream byte to the chunk of its last
        // held byte, at StreamOffset + Held - 1; a part holding no byte would give an end before
        // its start, so it names no chunks.
        if (member.Part && member.Held > 0)
            text += Format(", chunks %" PRId64 "-%" PRId64, ChunkNumberAt(member.StreamOffset),
                           ChunkNumberAt(member.StreamOffset + member.Held - 1));
        text += "\n";
    }
    // With no members the loop adds nothing, and this one line takes its place.
    if (archive.Members.empty())
        text = "archive   no members\n";
    return text;
}

// "problems  4: file-cut 1, zero-chunk 3", or why none are named; with
// kindsOwnLines, a line of its own for each kind, under the total.
std::string ProblemsLine(const TStreamSummary& summary, bool kindsOwnLines)
{
    std::int64_t problems = 0;
    std::string byKind;
    // Kinds come in problem-table order, and those with a count of 0 are skipped, so a summary
    // without problems leaves byKind empty and the total 0.
    for (const TProblemEntry& problem : ProblemTable) {
        const std::int64_t count = summary.ProblemCount(problem.Kind);
        if (count == 0)
            continue;
        problems += count;
        if (kindsOwnLines)
            byKind +=
                Format("\n          %-22s %9" PRId64, std::string(problem.Name).c_str(), count);
        else
            byKind += (byKind.empty() ? ": " : ", ") + std::string(problem.Name) + " " +
                      std::to_string(count);
    }
    // Nothing from a Series 3 master on was judged, so nothing there is
    // called sound.
    const auto series3 = summary.Series3Chunk;
    // A master at chunk 0 means no chunk was judged at all, so no count is given.
    if (series3 && *series3 == 0)
        return "problems  not judged: the Series 3 layout\n";
    // Otherwise the count covers only the chunks before the master. This test comes before the
    // stop and read-failure test, so a walk that met a master and then stopped still uses this
    // wording.
    if (series3)
        return "problems  " + (problems == 0 ? std::string("none") : std::to_string(problems)) +
               " before chunk " + std::to_string(*series3) + ", the Series 3 master" + byKind +
               "\n";
    if (summary.StoppedAt || summary.ReadFailure)
        // What was not read holds problems of its own, which no one knows.
        return "problems  " + (problems == 0 ? std::string("none") : std::to_string(problems)) +
               " in the part read" + byKind + "\n";
    // Only a walk with no master, no stop and no failed read may say plainly "none".
    return problems == 0 ? "problems  none\n"
                         : "problems  " + std::to_string(problems) + byKind + "\n";
}

} // namespace

// Each figure line is appended in a fixed order. The problems line is built last and then placed
// after the figures, or before them, with one blank line between.
std::string SummaryText(const TStreamSummary& summary, TSummaryOrder order)
{
    std::string text;
    text += Format("chunks    %" PRId64 " (%" PRId64 " master, %" PRId64 " cut", summary.Chunks,
                   summary.MasterChunks, summary.CutChunks);
    // The 8-bit note is left out when no chunk has 8-bit counts.
    if (summary.EightBitChunks > 0)
        text += Format(", %" PRId64 " with 8-bit counts", summary.EightBitChunks);
    text += ")\n";
    if (const auto& archive = summary.Archive)
        text += ArchiveLines(*archive);
    if (summary.Series3Chunk)
        text += Format("layout    Series 3 from chunk %" PRId64
                       ": transport-stream fragments, not judged\n",
                       *summary.Series3Chunk);
    if (const auto& failure = summary.ReadFailure)
        text += Format("read      not to the end: chunk %" PRId64 " (file offset %" PRId64 "): ",
                       failure->Chunk, failure->FileOffset) +
                failure->Detail + "\n";
    if (summary.TablesOnly)
        text += "read      the record tables alone: no PTS, duration or pes-header-missing, and "
                "no read error past the tables\n";
    if (const auto& stopped = summary.StoppedAt)
        text += Format("read      stopped at chunk %" PRId64 ": the figures are of the part read\n",
                       *stopped);
    text += Format("records   %" PRId64 "\n", summary.Records);
    // The text names the video PTS whenever a first video PTS is known, and the audio PTS
    // otherwise. When there is no duration, the reason depends on whether the payloads were read
    // at all.
    if (const auto duration = summary.DurationSeconds())
        text += Format("duration  %.3f s, from the %s PTS\n", *duration,
                       summary.Video.PtsMin ? "video" : "audio");
    else if (summary.TablesOnly)
        text += "duration  unknown: the payloads were not read\n";
    else
        text += "duration  unknown: no PTS\n";

    text += "\nkind      records         bytes  first PTS      last PTS\n";
    text += MediaRow("video", summary.Video);
    text += MediaRow("audio", summary.Audio);
    // Other records get a count alone: they have no byte or PTS columns.
    text += Format("%-7s %9" PRId64 "\n", "other", summary.OtherRecords);

    // The type table's header is written only when some type was counted; with none, the loop
    // below adds nothing either.
    if (!summary.Types.empty())
        text += "\ntype  subtype  kind     records         bytes  what\n";
    for (const TTypeTotals& type : summary.Types)
        text += Format("%s  0x%-5X  %-7s %8" PRId64 " %13" PRIu64 "  ",
                       HexLiteral(type.Type).c_str(), unsigned{type.Subtype},
                       std::string(type.Kind.Name()).c_str(), type.Records, type.Bytes) +
                std::string(type.Name) + "\n";

    // ProblemsFirst chooses both things: a line for each kind and the problems' place at the top.
    const std::string problems = ProblemsLine(summary, order == TSummaryOrder::ProblemsFirst);
    if (order == TSummaryOrder::ProblemsFirst)
        return problems + "\n" + text;
    return text + "\n" + problems;
}

} // namespace ravelin
