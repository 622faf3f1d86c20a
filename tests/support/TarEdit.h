#pragma once

#include "stream/TarArchive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ravelin::test {

// Sums a header's bytes again after a test changed it, as a writer would.
inline void Resum(std::vector<std::uint8_t>& file, std::size_t header)
{
    SealTarHeader(std::span<std::uint8_t, TarBlockSize>(file.data() + header, TarBlockSize));
}

// Gives the member whose header lies at `header` another name (at most 100
// bytes), its checksum made right again.
inline void RenameMember(std::vector<std::uint8_t>& file, std::size_t header, std::string_view name)
{
    const auto field = file.begin() + static_cast<std::ptrdiff_t>(header + TarNameField.At);
    std::fill_n(field, TarNameField.Length, 0);
    std::copy(name.begin(), name.end(), field);
    Resum(file, header);
}

} // namespace ravelin::test
