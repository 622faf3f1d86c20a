// Formatting one record line: the hot path of every listing.
#include "lines/RecordLine.h"
#include "stream/RecordHeader.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace ravelin {
namespace {

void BM_FormatRecordLine(benchmark::State& state)
{
    auto chunk = std::make_unique<TChunk>();
    // Multiples of 7 wrapping at 256 give every byte a varied value.
    for (std::size_t i = 0; i < ChunkSize; ++i)
        (*chunk)[i] = static_cast<std::uint8_t>(i * 7);
    (*chunk)[0] = 100;
    (*chunk)[1] = 0;
    std::size_t index = 0;
    for (auto _ : state) {
        const TRecordHeader header = DecodeRecordHeader(*chunk, index);
        benchmark::DoNotOptimize(FormatRecordLine(header, *chunk, 1604 + 16 * std::int64_t(index)));
        // Cycling index through 0 to 99 decodes a different header each iteration, at a line
        // offset that moves by 16 with it.
        index = (index + 1) % 100;
    }
    // One formatted line counts as one item.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatRecordLine);

} // namespace
} // namespace ravelin
