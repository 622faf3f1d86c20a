#pragma once

#include "generator/StreamGenerator.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ravelin::bench {

// A generated recording in a temporary file, there for as long as the
// object lives: the same streams in every benchmark, from the same seed.
class TBenchStream {
public:
    TBenchStream(std::string_view fileName, int mediaChunks, bool masterChunk = true)
        : path_(std::filesystem::temp_directory_path() / fileName)
    {
        TStreamOptions options;
        options.Seed = 2026;
        options.MediaChunks = mediaChunks;
        options.MasterChunk = masterChunk;
        std::ofstream out(path_, std::ios::binary);
        WriteStream(options, out);
    }
    TBenchStream(const TBenchStream&) = delete;
    TBenchStream& operator=(const TBenchStream&) = delete;
    ~TBenchStream() { std::filesystem::remove(path_); }

    std::string Name() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

} // namespace ravelin::bench
