// The size expression is converted once per record, so conversion is on the
// listing's hot path whenever a size filter is set.
#include "base/IntegerText.h"

#include <benchmark/benchmark.h>

namespace ravelin {
namespace {

void BM_StrToInt(benchmark::State& state)
{
    const char* texts[] = {"16", "  $FFFF", "0x10", "-2147483647"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrToInt(texts[i]));
        i = (i + 1) % 4;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToInt);

} // namespace
} // namespace ravelin
