#pragma once

// ravelin-genstream's options, its help and its exit statuses: one table,
// which the program reads its command line with and the shell completions
// are made from.

#include "base/CommandLine.h"
#include "base/ToolText.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace ravelin {

enum class TGenStreamOption {
    Output,
    Seed,
    Chunks,
    NoMaster,
    Partial,
    Audio,
    EarlySeries,
    EightBitCounts,
    PesOffset,
    Series3,
    Tmf,
    MemberBytes,
    Adversarial,
    Help,
    Version,
};

// --audio's values, as the help and the messages name them.
inline constexpr std::array<std::string_view, 3> GenStreamAudioChoices{"mpeg", "ac3",
                                                                       "directv-mpeg"};

inline constexpr int GenStreamWritten = 0;
inline constexpr int GenStreamWriteFailed = 1;
inline constexpr int GenStreamBadOptions = 2;

std::span<const TOptionSpec> GenStreamOptions() noexcept;
const TToolHelp& GenStreamHelp() noexcept;

} // namespace ravelin
