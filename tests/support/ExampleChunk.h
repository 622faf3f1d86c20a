#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ravelin::test {

// Bytes from..to, counting up.
std::vector<std::uint8_t> CountingUp(std::uint8_t from, std::uint8_t to);

// The example chunk of the record-line format: it begins 02 00 11 22 and
// holds a video record of size 18 (subtype 3) and an audio record of size 12
// (subtype 3, bytes 4-7 AA BB CC DD); the payload area holds 10..21, then
// 40..4B, then 80..87.
std::vector<std::uint8_t> ExampleRecordsChunk();

// Its listing with line breaks on, in the form of DescribeView: each line,
// then the runs of characters that are not black ("[red 121+15]" reaches
// over the line break).
inline constexpr std::string_view ExampleRecordsListing =
    "00 01 23 E0  00 00 00 00  00 00 00 00  00 00 00 00  size=00012 (video) | "
    "00 00 00  10 11 12 13  14 15 16 17  18 19 1A 1B  1C 1D 1E 1F "
    " [green 52+10] [purple 63+7] [red 73+8]\n"
    "00 00 C3 C0  AA BB CC DD  00 00 00 00  00 00 00 00  size=0000C (aud-P) | "
    "1F 20 21  40 41 42 43  44 45 46 47  48 49 4A 4B  80 81 82 83 "
    " [green 52+10] [blue 63+7] [red 73+8] [red 121+15]\n"
    " \n";

} // namespace ravelin::test
