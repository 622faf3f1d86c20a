// Runs the inputs named on the command line (files, or folders of files)
// through the target once each. With --require-work first, an input that
// exercises nothing fails the replay: a seed must reach the code it is there
// to reach.
#include "fuzz/FuzzTarget.h"

#include <cstdio>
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
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--require-work") {
            requireWork = true;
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

    int idle = 0;
    for (const auto& input : inputs) {
        const std::size_t work = Replay(input);
        if (requireWork && work == 0) {
            std::fprintf(stderr, "%s: exercised nothing\n", input.c_str());
            ++idle;
        }
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return inputs.empty() || idle > 0 ? 1 : 0;
}
