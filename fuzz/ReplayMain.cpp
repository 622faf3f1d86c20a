// Runs the inputs named on the command line (files, or folders of files)
// through the target once each. With --require-work, an input that
// exercises nothing fails the replay: a seed must reach the code it is there
// to reach. With --max-len N, so does an input longer than N bytes, which
// libFuzzer, given the same -max_len, would cut.
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

std::size_t Replay(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    return ravelin::fuzz::RunFuzzInput(data);
}

} // namespace

int main(int argc, char** argv)
{
    bool requireWork = false;
    std::size_t maxLen = 0;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--require-work") {
            requireWork = true;
            continue;
        }
        if (std::string_view(argv[i]) == "--max-len" && i + 1 < argc) {
            maxLen = std::strtoull(argv[++i], nullptr, 10);
            continue;
        }
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.push_back(path);
        }
    }

    int failed = 0;
    for (const auto& input : inputs) {
        if (maxLen > 0 && std::filesystem::file_size(input) > maxLen) {
            std::fprintf(stderr, "%s: longer than %zu bytes\n", input.c_str(), maxLen);
            ++failed;
        }
        const std::size_t work = Replay(input);
        if (requireWork && work == 0) {
            std::fprintf(stderr, "%s: exercised nothing\n", input.c_str());
            ++failed;
        }
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return inputs.empty() || failed > 0 ? 1 : 0;
}
