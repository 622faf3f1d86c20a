// The entry point libFuzzer calls.
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ravelin::fuzz::RunFuzzInput({data, size});
    return 0;
}
