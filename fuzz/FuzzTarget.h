#pragma once

#include <cstddef>
#include <cstdint>

// Every fuzz target defines this; with clang it is a libFuzzer binary, with
// any other compiler ReplayMain.cpp turns it into a program that runs a
// corpus, so the seeds also run under ctest.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
