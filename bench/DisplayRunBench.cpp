// A whole Display run over a realistic generated stream: reading, decoding,
// filtering and formatting, into a view that only counts (the run's own
// cost) and into the in-memory view.
#include "bench/BenchStream.h"
#include "display/DisplayRun.h"
#include "display/MemoryTextView.h"
#include "generator/StreamGenerator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ravelin {
namespace {

constexpr int BenchChunks = 64;

class TIgnored : public TLabelView, public TMessageSink {
public:
    void SetCaption(std::string_view) override {}
    void ShowOpenFailure(std::string_view, std::string_view) override {}
    void ShowReadFailure(std::string_view, std::string_view) override {}
};

// Keeps only the length, so selections and colours cost nothing.
class TCountingView final : public TTextView {
public:
    void Clear() override { length_ = 0; }
    void SetColour(TColour) override {}
    void SetFontName(std::string_view) override {}
    void AddLine(std::string_view text) override
    {
        length_ += static_cast<std::int64_t>(text.size()) + 2;
    }
    std::int64_t TextLength() const override { return length_; }
    void Select(std::int64_t start, std::int64_t length) override
    {
        benchmark::DoNotOptimize(start + length);
    }

private:
    std::int64_t length_ = 0;
};

TDisplaySettings BenchSettings(const char* size)
{
    // BenchChunks in all: the master chunk, then the media chunks.
    static const bench::TBenchStream file("ravelin-bench-run.ty", BenchChunks - 1);
    TDisplaySettings settings;
    settings.FileName = file.Name();
    settings.CountText = std::to_string(BenchChunks);
    settings.SizeExpression = size;
    return settings;
}

template <class TView> void RunInto(benchmark::State& state, const char* size)
{
    const TDisplaySettings settings = BenchSettings(size);
    TIgnored ignored;
    TDisplayRun run;
    for (auto _ : state) {
        TView view;
        benchmark::DoNotOptimize(run.RunDisplay(settings, {view, ignored, ignored, ignored}));
        benchmark::DoNotOptimize(view.TextLength());
    }
    state.SetBytesProcessed(state.iterations() * BenchChunks *
                            static_cast<std::int64_t>(ChunkSize));
}

void BM_RunDisplay_Counting(benchmark::State& state)
{
    RunInto<TCountingView>(state, "*");
}
void BM_RunDisplay_CountingSizeFilter(benchmark::State& state)
{
    RunInto<TCountingView>(state, "<600");
}
void BM_RunDisplay_Memory(benchmark::State& state)
{
    RunInto<TMemoryTextView>(state, "*");
}
BENCHMARK(BM_RunDisplay_Counting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunDisplay_CountingSizeFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunDisplay_Memory)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ravelin
