/*
 * Formats a stream summary either as one line holding a JSON object or as a text report, and
 * formats the table of several files' summaries. PrintSummary picks the form; PrintJson goes
 * through TJsonWriter's chained calls, while the text form is built in one string from fixed-width
 * snprintf pieces and appended once. Problem counts come from walking ProblemTable, and only kinds
 * with a nonzero count are named.
 */
#include "SummaryPrinter.h"

#include "analysis/PesHeader.h"
#include "base/HexText.h"
#include "cli/JsonWriter.h"
#include "cli/TerminalText.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace ravelin {
namespace {

void JsonMedia(TJsonWriter& json, std::string_view key, const TMediaTotals& media)
{
    json.BeginObject(key).Integer("records", media.Records).Unsigned("bytes", media.Bytes);
    // PtsMax is read whenever PtsMin is set, so the two are set together.
    if (media.PtsMin)
        json.Unsigned("pts_min", *media.PtsMin).Unsigned("pts_max", *media.PtsMax);
    json.EndObject();
}

void PrintJson(TOutputBuffer& out, const TStreamSummary& summary, std::string_view file)
{
    TJsonWriter json(out);
    json.BeginObject();
    // The "file" key appears only when a name is passed, as on a shelf.
    if (!file.empty())
        json.String("file", file);
    json.Integer("chunks", summary.Chunks)
        .Integer("master_chunks", summary.MasterChunks)
        .Integer("cut_chunks", summary.CutChunks)
        .Integer("eight_bit_chunks", summary.EightBitChunks)
        .Integer("records", summary.Records)
        .String("layout", summary.Series3Chunk ? "series-3" : "records")
        .String("form", summary.Archive ? "tmf" : "ty");
    if (const auto& archive = summary.Archive) {
        json.BeginArray("members");
        for (const TArchiveMember& member : archive->Members)
            json.BeginObject()
                .String("name", member.Name)
                .Integer("size", member.Size)
                .Integer("file_offset", member.FileOffset)
                .Integer("held", member.Held)
                .Boolean("part", member.Part)
                .EndObject();
        json.EndArray();
    }
    if (const auto& failure = summary.ReadFailure)
        json.BeginObject("read_error")
            .Integer("chunk", failure->Chunk)
            .Integer("file_offset", failure->FileOffset)
            .String("detail", failure->Detail)
            .EndObject();
    JsonMedia(json, "video", summary.Video);
    JsonMedia(json, "audio", summary.Audio);
    json.BeginObject("other").Integer("records", summary.OtherRecords).EndObject();
    json.BeginArray("types");
    for (const TTypeTotals& type : summary.Types)
        json.BeginObject()
            .Integer("type", type.Type)
            .Integer("subtype", type.Subtype)
            .String("kind", type.Kind.Name())
            .String("name", type.Name)
            .Integer("records", type.Records)
            .Unsigned("bytes", type.Bytes)
            .EndObject();
    json.EndArray();
    if (const auto duration = summary.DurationSeconds())
        json.Fixed3("duration_s", *duration);
    json.BeginObject("problems");
    // Only nonzero kinds are written, so a sound stream gets an empty "problems" object.
    for (const TProblemEntry& problem : ProblemTable)
        if (summary.ProblemCount(problem.Kind) > 0)
            json.Integer(problem.Name, summary.ProblemCount(problem.Kind));
    json.EndObject().EndObject();
    // The newline ends the object's line.
    out.Append('\n');
}

template <typename... TArgs> std::string Format(const char* format, TArgs... args)
{
    char text[160];
    // Text longer than 159 characters is cut off by snprintf.
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// PTS ticks as h:mm:ss.mmm.
std::string PtsTime(const std::optional<std::uint64_t>& pts)
{
    if (!pts)
        return "-";
    // Multiplying before dividing keeps the milliseconds: ticks worth 3723.5 seconds give
    // "1:02:03.500".
    const std::uint64_t ms = *pts * 1000 / PtsTicksPerSecond;
    return Format("%" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%03" PRIu64, ms / 3'600'000,
                  ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
}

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
        // The first member's line starts with "archive"; later lines are indented to the same
        // column.
        text += (text.empty() ? "archive   " : "          ") + EscapeControls(member.Name);
        text += Format(": %" PRId64 " bytes at %" PRId64, member.Size, member.FileOffset);
        if (member.Held < member.Size)
            text += Format(", cut to %" PRId64, member.Held);
        // The chunk range runs from the chunk of the member's first held byte to that of its last
        // held byte; a member with nothing held gets no range.
        if (member.Part && member.Held > 0)
            text += Format(", chunks %" PRId64 "-%" PRId64, ChunkNumberAt(member.StreamOffset),
                           ChunkNumberAt(member.StreamOffset + member.Held - 1));
        text += "\n";
    }
    if (archive.Members.empty())
        text = "archive   no members\n";
    return text;
}

void PrintText(TOutputBuffer& out, const TStreamSummary& summary)
{
    std::string text;
    text += Format("chunks    %" PRId64 " (%" PRId64 " master, %" PRId64 " cut", summary.Chunks,
                   summary.MasterChunks, summary.CutChunks);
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
    text += Format("records   %" PRId64 "\n", summary.Records);
    if (const auto duration = summary.DurationSeconds())
        text += Format("duration  %.3f s, from the %s PTS\n", *duration,
                       summary.Video.PtsMin ? "video" : "audio");
    else
        text += "duration  unknown: no PTS\n";

    text += "\nkind      records         bytes  first PTS      last PTS\n";
    text += MediaRow("video", summary.Video);
    text += MediaRow("audio", summary.Audio);
    text += Format("%-7s %9" PRId64 "\n", "other", summary.OtherRecords);

    if (!summary.Types.empty())
        text += "\ntype  subtype  kind     records         bytes  what\n";
    for (const TTypeTotals& type : summary.Types)
        text += Format("%s  0x%-5X  %-7s %8" PRId64 " %13" PRIu64 "  ",
                       HexLiteral(type.Type).c_str(), unsigned{type.Subtype},
                       std::string(type.Kind.Name()).c_str(), type.Records, type.Bytes) +
                std::string(type.Name) + "\n";

    std::int64_t problems = 0;
    std::string byKind;
    for (const TProblemEntry& problem : ProblemTable) {
        const std::int64_t count = summary.ProblemCount(problem.Kind);
        if (count == 0)
            continue;
        problems += count;
        // The first kind is introduced by ": " and later kinds by ", ", for example ": gap 2, cut
        // 1".
        byKind += byKind.empty() ? ": " : ", ";
        byKind += std::string(problem.Name) + " " + std::to_string(count);
    }
    // Nothing from a Series 3 master on was judged, so nothing there is
    // called sound.
    if (const auto series3 = summary.Series3Chunk; series3 && *series3 == 0)
        text += "\nproblems  not judged: the Series 3 layout\n";
    else if (series3)
        text += "\nproblems  " + (problems == 0 ? std::string("none") : std::to_string(problems)) +
                " before chunk " + std::to_string(*series3) + ", the Series 3 master" + byKind +
                "\n";
    else
        text += problems == 0 ? "\nproblems  none\n"
                              : "\nproblems  " + std::to_string(problems) + byKind + "\n";
    out.Append(text);
}

std::int64_t ProblemTotal(const TStreamSummary& summary)
{
    std::int64_t total = 0;
    for (const TProblemEntry& problem : ProblemTable)
        total += summary.ProblemCount(problem.Kind);
    return total;
}

// Seconds as h:mm:ss.mmm.
std::string Clock(double seconds)
{
    // Rounded to the nearest millisecond: 1.2345 seconds gives 1235 ms, so "0:00:01.235".
    const auto ms = static_cast<std::uint64_t>(seconds * 1000 + 0.5);
    return Format("%" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%03" PRIu64, ms / 3'600'000,
                  ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
}

std::string TableRow(const std::string& chunks, const std::string& duration,
                     const std::string& records, const std::string& problems,
                     const std::string& file)
{
    // The file name goes after the formatted columns, so a long name is not cut off.
    return Format("%9s %13s %11s %9s  ", chunks.c_str(), duration.c_str(), records.c_str(),
                  problems.c_str()) +
           file + "\n";
}

} // namespace

void PrintSummaryTable(TOutputBuffer& out, std::span<const TSummaryRow> rows)
{
    std::string text = TableRow("chunks", "duration", "records", "problems", "file");
    std::int64_t chunks = 0, records = 0, problems = 0;
    double seconds = 0;
    for (const TSummaryRow& row : rows) {
        const std::string name = QuoteName(row.File);
        // A row without a summary shows dashes and its failure, and adds nothing to the totals.
        if (!row.Summary) {
            text += TableRow("-", "-", "-", "-", name + ": " + row.Failure);
            continue;
        }
        const TStreamSummary& summary = *row.Summary;
        const auto duration = summary.DurationSeconds();
        chunks += summary.Chunks;
        records += summary.Records;
        problems += ProblemTotal(summary);
        // A file without a duration adds 0 seconds to the total.
        seconds += duration.value_or(0);
        text += TableRow(std::to_string(summary.Chunks), duration ? Clock(*duration) : "-",
                         std::to_string(summary.Records), std::to_string(ProblemTotal(summary)),
                         row.Failure.empty() ? name : name + ": " + row.Failure);
    }
    // The total's file count includes rows without a summary.
    text += TableRow(std::to_string(chunks), Clock(seconds), std::to_string(records),
                     std::to_string(problems), "total (" + std::to_string(rows.size()) + " files)");
    out.Append(text);
}

void PrintSummary(TOutputBuffer& out, const TStreamSummary& summary, bool json,
                  std::string_view file)
{
    // An empty file name keeps the JSON object without its "file" key; the text form never names
    // the file.
    if (json)
        PrintJson(out, summary, file);
    else
        PrintText(out, summary);
}

} // namespace ravelin
