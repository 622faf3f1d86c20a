// Reading chunk k of a file: the cost must not grow with k (the repeated
// reads from the offset are replaced by at most two positioned reads). Each
// iteration is a run's first pass: open, then one read.
#include "stream/StreamSource.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ravelin {
namespace {

// 256 chunks in a temporary file that lives as long as the benchmark program.
class TStreamFile {
public:
    TStreamFile() : path_(std::filesystem::temp_directory_path() / "ravelin-bench-read.ty")
    {
        std::ofstream out(path_, std::ios::binary);
        const std::vector<char> chunk(ChunkSize, 'x');
        for (int k = 0; k < 256; ++k)
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    ~TStreamFile() { std::filesystem::remove(path_); }
    std::string Name() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

const std::string& StreamFile()
{
    static const TStreamFile file;
    static const std::string name = file.Name();
    return name;
}

void BM_ReadChunk(benchmark::State& state)
{
    const auto index = static_cast<std::int32_t>(state.range(0));
    auto chunk = std::make_unique<TChunk>();
    for (auto _ : state) {
        const TOpenedSource opened = OpenStreamSource(StreamFile(), nullptr);
        opened.Source->Start("0");
        benchmark::DoNotOptimize(opened.Source->Read(index, *chunk));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ChunkSize));
}
BENCHMARK(BM_ReadChunk)->Arg(0)->Arg(16)->Arg(255);

} // namespace
} // namespace ravelin
