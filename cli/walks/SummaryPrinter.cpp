/*
 * Puts out a stream's summary, as SummaryText's text or as one JSON line through TJsonWriter, and,
 * for a file that did not open, a JSON object holding only the reason. For a walk over several
 * files, TSummaryTable writes its heading when built, sums each Row's figures as it writes it, and
 * Total writes those sums, so Total comes after the rows on the same buffer. SummaryFigures keeps
 * from a summary only what a row shows.
 */
#include "SummaryPrinter.h"

#include "analysis/SummaryText.h"
#include "base/TextFormat.h"
#include "cli/JsonWriter.h"
#include "cli/TerminalText.h"
#include "stream/PesHeader.h"

#include <cinttypes>
#include <string>

namespace ravelin {
namespace {

void JsonMedia(TJsonWriter& json, std::string_view key, const TMediaTotals& media)
{
    // PtsMax is read whenever PtsMin is set, so the two must be set together.
    json.BeginObject(key).Integer("records", media.Records).Unsigned("bytes", media.Bytes);
    if (media.PtsMin)
        json.Unsigned("pts_min", *media.PtsMin).Unsigned("pts_max", *media.PtsMax);
    json.EndObject();
}

void PrintJson(TOutputBuffer& out, const TStreamSummary& summary, std::string_view file)
{
    TJsonWriter json(out);
    json.BeginObject().String("type", "summary");
    // The file key appears only when a name is given, as in a walk over several files.
    if (!file.empty())
        json.Name("file", file);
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
                .Name("name", member.Name)
                .Integer("size", member.Size)
                .Integer("file_offset", member.FileOffset)
                .Integer("held", member.Held)
                .Boolean("part", member.Part)
                .EndObject();
        json.EndArray();
    }
    // Present only when a read failed before the stream's end.
    if (const auto& failure = summary.ReadFailure)
        json.BeginObject("read_error")
            .Integer("chunk", failure->Chunk)
            .Integer("file_offset", failure->FileOffset)
            .String("detail", failure->Detail)
            .EndObject();
    if (summary.StoppedAt)
        json.Boolean("stopped", true);
    if (summary.TablesOnly)
        json.Boolean("tables_only", true);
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
    // Only kinds with a count above zero, in ProblemTable's order.
    for (const TProblemEntry& problem : ProblemTable)
        if (summary.ProblemCount(problem.Kind) > 0)
            json.Integer(problem.Name, summary.ProblemCount(problem.Kind));
    json.EndObject().EndObject();
    // The newline ends the object's one line.
    out.Append('\n');
}

std::int64_t ProblemTotal(const TStreamSummary& summary)
{
    std::int64_t total = 0;
    // Every kind in ProblemTable counts towards the row's problems column.
    for (const TProblemEntry& problem : ProblemTable)
        total += summary.ProblemCount(problem.Kind);
    return total;
}

std::string TableRow(const std::string& chunks, const std::string& duration,
                     const std::string& records, const std::string& problems,
                     const std::string& file)
{
    // Right-aligned columns 9, 13, 11 and 9 wide, two spaces, then the file text unpadded, so the
    // heading and every row line up.
    return Format("%9s %13s %11s %9s  ", chunks.c_str(), duration.c_str(), records.c_str(),
                  problems.c_str()) +
           file + "\n";
}

} // namespace

TSummaryFigures SummaryFigures(const TStreamSummary& summary)
{
    return {summary.Chunks, summary.Records, ProblemTotal(summary), summary.DurationTicks()};
}

TSummaryTable::TSummaryTable(TOutputBuffer& out) : out_(out)
{
    out_.Append(TableRow("chunks", "duration", "records", "problems", "file"));
}

void TSummaryTable::Row(const TSummaryRow& row)
{
    // Rows without figures count too, so the total's file count names every file.
    ++rows_;
    const std::string name = QuoteName(row.File);
    // No figures: dashes in every column and nothing added to the totals.
    if (!row.Figures) {
        out_.Append(TableRow("-", "-", "-", "-", name + ": " + row.Failure));
        return;
    }
    const TSummaryFigures& figures = *row.Figures;
    const auto duration = figures.DurationTicks;
    chunks_ += figures.Chunks;
    records_ += figures.Records;
    problems_ += figures.Problems;
    // ticks_ stays none until some file has a duration, then sums only the files that have one.
    if (duration)
        ticks_ = ticks_.value_or(0) + *duration;
    out_.Append(TableRow(std::to_string(figures.Chunks),
                         duration ? ClockText(PtsMilliseconds(*duration)) : "-",
                         std::to_string(figures.Records), std::to_string(figures.Problems),
                         row.Failure.empty() ? name : name + ": " + row.Failure));
}

void TSummaryTable::Total()
{
    // One row gives "total (1 file)", any other count "files".
    out_.Append(TableRow(std::to_string(chunks_),
                         ticks_ ? ClockText(PtsMilliseconds(*ticks_)) : "-",
                         std::to_string(records_), std::to_string(problems_),
                         "total (" + std::to_string(rows_) + (rows_ == 1 ? " file)" : " files)")));
}

void PrintSummaryFailure(TOutputBuffer& out, std::string_view reason, std::string_view file)
{
    TJsonWriter json(out);
    json.BeginObject().String("type", "summary");
    if (!file.empty())
        json.Name("file", file);
    // The reason stands in for all the figures.
    json.String("open_error", reason).EndObject();
    out.Append('\n');
}

void PrintSummary(TOutputBuffer& out, const TStreamSummary& summary, bool json,
                  std::string_view file)
{
    if (json)
        PrintJson(out, summary, file);
    else
        out.Append(SummaryText(summary));
}

} // namespace ravelin
