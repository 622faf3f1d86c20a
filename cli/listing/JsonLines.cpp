/*
 * Writes the JSON Lines listing as a display observer, turning each shown chunk or record into one
 * object on one line of the output buffer. Each object's opening, with its type and optional file
 * name, is built once at construction and copied in. Members follow as key literals that carry
 * their own leading comma. One 48-character buffer turns byte spans into spaced hex text.
 */
#include "JsonLines.h"

#include "base/HexText.h"
#include "cli/JsonString.h"
#include "lines/RecordLine.h"
#include "stream/Chunk.h"
#include "stream/PesHeader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace ravelin {

namespace {

// Room for 16 bytes as "XX XX ... XX".
using THexText = std::array<char, std::size_t{3} * 16>;

// There must be at most 16 bytes, since two digits each plus a space between them fill the 48
// characters: {0x25, 0x00} gives "25 00", with at ending at 5.
std::string_view HexText(std::span<const std::uint8_t> bytes, THexText& text) noexcept
{
    std::size_t at = 0;
    for (const std::uint8_t byte : bytes) {
        if (at > 0)
            text[at++] = ' ';
        const auto digits = Hex2(byte);
        text[at++] = digits[0];
        text[at++] = digits[1];
    }
    return {text.data(), at};
}

// The window bytes from the cursor on, "--" where the window has no byte,
// as the line shows them.
std::string_view PayloadStart(const TPayloadWindow& window, THexText& text) noexcept
{
    std::size_t at = 0;
    // The range of j must fit the same 48 characters; a 16-byte range takes 47.
    for (std::size_t j = TPayloadWindow::PayloadStart; j < PayloadWindowBytes; ++j) {
        if (at > 0)
            text[at++] = ' ';
        const auto digits = window.Has(j) ? Hex2(window.Bytes[j]) : std::array<char, 2>{'-', '-'};
        text[at++] = digits[0];
        text[at++] = digits[1];
    }
    return {text.data(), at};
}

// key: the member's name with its quotes, comma and colon, as one literal.
void Member(TOutputBuffer& out, std::string_view key, std::int64_t value)
{
    out.Append(key);
    AppendNumber(out, value);
}

void Member(TOutputBuffer& out, std::string_view key, std::uint64_t value)
{
    out.Append(key);
    AppendNumber(out, value);
}

void Member(TOutputBuffer& out, std::string_view key, std::string_view text)
{
    out.Append(key);
    AppendJsonString(out, text);
}

// Output kept in a string.
class TStringSink final : public TOutputSink {
public:
    explicit TStringSink(std::string& text) : text_(text) {}
    int Write(std::string_view text) noexcept override
    {
        // Appends the text whole and returns 0 for every write.
        text_ += text;
        return 0;
    }

private:
    std::string& text_;
};

// The opening of every object of a type, made once: {"type":"chunk","file":...,
std::string ObjectStart(std::string_view type, std::string_view file)
{
    std::string start = "{\"type\":\"";
    start += type;
    start += "\",";
    if (!file.empty()) {
        start += "\"file\":";
        TStringSink sink(start);
        // The name is flushed before the comma below so that its escaped text lands in start ahead
        // of it. With an empty file, ObjectStart("chunk", "") gives {"type":"chunk", and no file
        // member.
        TOutputBuffer name(sink, file.size() * 2 + 32);
        AppendJsonName(name, file);
        name.Flush();
        start += ',';
    }
    return start;
}

} // namespace

TJsonLinesWriter::TJsonLinesWriter(TOutputBuffer& out, std::string_view file)
    : out_(out), chunkStart_(ObjectStart("chunk", file)), recordStart_(ObjectStart("record", file))
{
}

void TJsonLinesWriter::ChunkShown(const TChunkShown& chunk)
{
    THexText hex;
    out_.Append(chunkStart_);
    // This key has no leading comma because the object's start already ends with one.
    Member(out_, "\"chunk\":", chunk.Place.Number);
    Member(out_, ",\"file_offset\":", chunk.Place.FileOffsetAt());
    Member(out_, ",\"records\":", std::int64_t{chunk.RecordCount});
    Member(out_, ",\"recorder_records\":", std::int64_t{chunk.RecorderCount});
    Member(out_, ",\"first_bytes\":", HexText(chunk.FirstBytes, hex));
    Member(out_, ",\"delivered\":", static_cast<std::int64_t>(chunk.Delivered));
    out_.Append("}\n");
}

void TJsonLinesWriter::RecordShown(const TRecordShown& record)
{
    const TRecordHeader& header = record.Header;
    const TRecordLine& line = record.Line;
    // One buffer serves the header, the inline data and the payload start in turn; each view is
    // appended before the next HexText call overwrites it.
    THexText hex;

    out_.Append(recordStart_);
    Member(out_, "\"chunk\":", record.Place.Number);
    Member(out_, ",\"index\":", static_cast<std::int64_t>(record.Index));
    Member(out_, ",\"record_type\":", std::int64_t{header.Type});
    Member(out_, ",\"subtype\":", std::int64_t{header.Subtype});
    Member(out_, ",\"size\":", std::int64_t{header.Size});
    Member(out_, ",\"kind\":", line.Kind.Name());
    Member(out_, ",\"header\":", HexText(header.Raw, hex));
    Member(out_, ",\"header_offset\":", record.Place.HeaderOffset(record.Index));
    Member(out_, ",\"timestamp_ns\":", RecordTimestamp(header));
    if (IsInlineRecord(header)) {
        const auto data = InlineData(header);
        Member(out_, ",\"inline_data\":", HexText(data, hex));
    }
    if (IsAudioOrVideo(header.Type)) {
        // The payload offset is the absolute file offset at the record's cursor.
        Member(out_, ",\"payload_offset\":", record.Place.FileOffsetAt(record.Cursor));
        Member(out_, ",\"payload_start\":", PayloadStart(line.Window, hex));
        if (const auto pts = RecordPts(header, record.Payload))
            Member(out_, ",\"pts\":", *pts);
    }
    Member(out_, ",\"line\":", line.Text());
    out_.Append("}\n");
}

} // namespace ravelin
