/*
 * Writes --check's findings to an output buffer, either as one text line or as one JSON object per
 * line: each problem as it is found, the Series 3 layout notice, and a file's closing verdict.
 * Every JSON object starts with its "type" member so that problems, layouts and verdicts can be
 * told apart, and the objects carry "file" only when a file name is given.
 */
#include "CheckPrinter.h"

#include "cli/JsonWriter.h"
#include "cli/TerminalText.h"

#include <string>

namespace ravelin {

void TCheckPrinter::ProblemFound(const TProblem& problem)
{
    const TProblemEntry& entry = Problem(problem.Kind);
    // Only problems placed in a record carry its index and header offset; other problems end at
    // the file offset.
    const bool record = entry.Place == TProblemPlace::Record;
    if (json_) {
        TJsonWriter json(out_);
        json.BeginObject().String("type", "problem");
        if (!file_.empty())
            json.Name("file", file_);
        json.String("problem", entry.Name)
            .Integer("chunk", problem.Chunk)
            .Integer("file_offset", problem.FileOffset);
        if (record)
            json.Integer("index", static_cast<std::int64_t>(problem.Index))
                .Integer("header_offset", problem.HeaderOffset);
        json.String("detail", problem.Detail).EndObject();
        // JSON Lines: each object is ended by its own line break, added after EndObject.
        out_.Append('\n');
        return;
    }
    // With no file name the line starts at "chunk", as it does for a single file.
    std::string line = file_.empty() ? std::string() : QuoteName(file_) + ": ";
    line += "chunk " + std::to_string(problem.Chunk) + " (file offset " +
            std::to_string(problem.FileOffset) + ")";
    if (record)
        line += " record " + std::to_string(problem.Index);
    line += ": ";
    line += entry.Name;
    line += ": " + problem.Detail + "\n";
    out_.Append(line);
}

void TCheckPrinter::Series3Found(const TChunkAt& master)
{
    if (json_) {
        TJsonWriter json(out_);
        json.BeginObject().String("type", "layout");
        if (!file_.empty())
            json.Name("file", file_);
        json.String("layout", "series-3")
            .Integer("chunk", master.Number)
            .Integer("file_offset", master.FileOffset)
            .EndObject();
        out_.Append('\n');
        return;
    }
    std::string line = file_.empty() ? std::string() : QuoteName(file_) + ": ";
    line += "chunk " + std::to_string(master.Number) + " (file offset " +
            std::to_string(master.FileOffset) +
            "): the Series 3 layout: its chunks hold transport-stream fragments, which are not "
            "judged\n";
    out_.Append(line);
}

void PrintVerdict(TOutputBuffer& out, const TVerdict& verdict, bool json, std::string_view file)
{
    // The text line names the file whatever `file` holds; only the JSON form leaves it out when it
    // is empty.
    if (!json) {
        out.Append(QuoteName(file) + ": " + VerdictText(verdict) + "\n");
        return;
    }
    TJsonWriter writer(out);
    writer.BeginObject().String("type", "verdict");
    if (!file.empty())
        writer.Name("file", file);
    writer.String("verdict", Verdict(verdict.Kind).Name)
        .Integer("chunks", verdict.Chunks)
        .BeginObject("problems");
    // Kinds are written in ProblemTable's order and only when their count is nonzero, so a file
    // with no problems gets an empty "problems" object.
    for (const TProblemEntry& problem : ProblemTable)
        if (const std::int64_t count = verdict.Problems[static_cast<std::size_t>(problem.Kind)])
            writer.Integer(problem.Name, count);
    writer.EndObject();
    if (!verdict.Reason.empty())
        writer.String("reason", verdict.Reason);
    writer.EndObject();
    out.Append('\n');
}

} // namespace ravelin
