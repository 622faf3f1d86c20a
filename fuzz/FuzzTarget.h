#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ravelin::fuzz {

// Every fuzz target defines this: it runs one input and returns how much of
// the code under test the input reached (lines listed, window bytes read),
// 0 for an input that exercised nothing. With clang the target is a
// libFuzzer binary (LibFuzzerMain.cpp); with any other compiler
// ReplayMain.cpp makes it a program that runs a corpus under ctest and, with
// --require-work, fails on a seed that exercised nothing.
std::size_t RunFuzzInput(std::span<const std::uint8_t> data);

} // namespace ravelin::fuzz
