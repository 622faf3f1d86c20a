// What a listing cannot avoid, for bench/whole-stream to set beside cat and
// ravelin-dump --all: every chunk read as a run reads it; with `touch` also
// every record header and every audio or video payload window loaded, as the
// listing must, but nothing formatted; with `write` also a line of the
// listing's width put out for each record, through the terminal tool's
// output buffer, but with nothing in it. The gap from cat to `write` is what
// no formatter can win back.
//
//   ravelin-listing-floor read|touch|write FILE
#include "cli/OutputBuffer.h"
#include "lines/LineColumns.h"
#include "run/RunStream.h"
#include "stream/RecordHeader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string_view>

#include <unistd.h>

namespace ravelin {
namespace {

// The sum of the bytes a listing of the chunk shows; with `out`, a blank
// line for each record.
std::uint64_t TouchChunk(const TChunk& chunk, std::size_t delivered, TOutputBuffer* out)
{
    static constexpr auto Blank = [] {
        std::array<char, RecordLineWidth + 1> line{};
        line.fill(' ');
        line.back() = '\n';
        return line;
    }();
    const std::uint32_t recordCount = RecordCount(chunk);
    std::int64_t cursor = FirstPayloadOffset(recordCount);
    std::uint64_t sum = 0;
    const std::size_t listable = ListableRecords(recordCount, delivered);
    for (std::size_t index = 0; index < listable; ++index) {
        const TRecordHeader header = DecodeRecordHeader(chunk, index);
        sum += header.Raw[8] + header.Size;
        if (out)
            out->Append(std::string_view(Blank.data(), Blank.size()));
        if (!IsAudioOrVideo(header.Type))
            continue;
        const std::int64_t first = cursor - static_cast<std::int64_t>(PayloadWindowBefore);
        const std::int64_t end = first + static_cast<std::int64_t>(PayloadWindowBytes);
        for (std::int64_t at = std::max<std::int64_t>(first, 0);
             at < std::min(end, static_cast<std::int64_t>(delivered)); ++at)
            sum += chunk[static_cast<std::size_t>(at)];
        cursor += header.Size;
    }
    return sum;
}

int Run(std::string_view mode, std::string_view fileName)
{
    // As a --all run reads: no count, two chunks to a call.
    const auto [chunks, error] = TRunStream::Open({fileName}, "0", nullptr, std::nullopt);
    if (!chunks) {
        std::cerr << fileName << ": " << std::strerror(error) << '\n';
        return 1;
    }
    const bool touch = mode != "read";
    TOutputBuffer output(STDOUT_FILENO);
    TOutputBuffer* const out = mode == "write" ? &output : nullptr;
    std::uint64_t sum = 0;
    for (std::int64_t index = 0;; ++index) {
        const auto [chunk, read, place] = chunks->Next(index);
        if (read.Delivered < RecordTableOffset)
            break;
        sum += touch ? TouchChunk(chunk, read.Delivered, out) : chunk[0];
    }
    output.Flush();
    // Told, so that no load can be left out.
    std::cerr << sum << '\n';
    return 0;
}

} // namespace
} // namespace ravelin

int main(int argc, char** argv)
{
    const std::string_view mode = argc == 3 ? argv[1] : "";
    if (mode != "read" && mode != "touch" && mode != "write") {
        std::cerr << "usage: ravelin-listing-floor read|touch|write FILE\n";
        return 2;
    }
    return ravelin::Run(mode, argv[2]);
}
