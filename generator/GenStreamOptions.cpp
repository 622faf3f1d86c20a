/*
 * Builds the single static table of ravelin-genstream's options, its usage line, its exit statuses
 * and its help, and hands them out through two accessors. The main program passes the option span
 * to ReadArguments and maps each parsed argument back to TGenStreamOption through its Id. The help
 * reference feeds both the usage hint on errors and the printed help and version text.
 */
#include "GenStreamOptions.h"

#include "generator/AdversarialStreams.h"

#include <array>
#include <string_view>

namespace ravelin {
namespace {

using TOption = TGenStreamOption;

// One spec per TGenStreamOption value, fifteen in all. Descriptions with {choices} are given the
// same arrays, GenStreamAudioChoices and AdversarialKindNames, that the main program's error
// messages list, so help and messages name the same values.
constexpr std::array<TOptionSpec, 15> OptionSpecs{{
    OptionSpec(TOption::Output, 'o', "output", "FILE",
               "the file to write (required); - for standard output"),
    OptionSpec(TOption::Seed, '\0', "seed", "N", "random seed (default 1)"),
    OptionSpec(TOption::Chunks, '\0', "chunks", "N", "whole media chunks (default 3)"),
    OptionSpec(TOption::NoMaster, '\0', "no-master", "",
               "no master chunk at the start of each 512 MiB part"),
    OptionSpec(TOption::Partial, '\0', "partial", "N",
               "end with one more chunk cut after N bytes (0-131071)"),
    OptionSpec(TOption::Audio, '\0', "audio", "KIND",
               "{choices}; mpeg (the default): MPEG Layer II behind PES-header records; ac3: "
               "AC-3, its PES header in each frame's record; directv-mpeg: Layer II, an MPEG-1 "
               "PES header in each frame's record, as DirecTV recorders write it",
               GenStreamAudioChoices),
    OptionSpec(TOption::EarlySeries, '\0', "early-series", "",
               "pictures open with a PES-header record (subtype 6)"),
    OptionSpec(TOption::EightBitCounts, '\0', "eight-bit-counts", "",
               "the first recorders' chunks: the count in byte 0 alone"),
    OptionSpec(TOption::PesOffset, '\0', "pes-offset", "N",
               "every PES header N bytes (0-4) into its payload, behind FF bytes"),
    OptionSpec(TOption::Series3, '\0', "series3", "",
               "the Series 3 layout: a master chunk of version 3, then chunks of "
               "transport-stream packets, not record tables"),
    OptionSpec(TOption::Tmf, '\0', "tmf", "",
               "a .tmf archive: showing.xml, then the stream in .ty members of 512 MiB each"),
    OptionSpec(TOption::MemberBytes, '\0', "member-bytes", "N",
               "with --tmf, .ty members of N bytes (1-2147483647)"),
    OptionSpec(TOption::Adversarial, '\0', "adversarial", "KIND",
               "write an adversarial stream instead (takes only --seed): {choices}",
               AdversarialKindNames),
    OptionSpec(TOption::Help, 'h', "help", "", "print this help and exit"),
    OptionSpec(TOption::Version, '\0', "version", "", "print the version and exit"),
}};

constexpr std::array<std::string_view, 1> Usages{"[OPTION]... --output FILE"};

// The codes match GenStreamWritten, GenStreamWriteFailed and GenStreamBadOptions in the header.
constexpr std::array<TExitStatusHelp, 3> ExitStatuses{{
    {"0", "the stream was written"},
    {"1", "FILE could not be opened or written; the message says why (a closed pipe ends "
          "the run quietly)"},
    {"2", "a bad option"},
}};

// The notes' upper bound, 2147483647, is the LargestNumber that the main program checks --seed,
// --chunks and --member-bytes against.
constexpr TToolHelp Help{
    "ravelin-genstream",
    Usages,
    "Write a deterministic test stream of 131072-byte chunks.",
    {},
    OptionSpecs,
    R"(Numbers are decimal, or hexadecimal after $, x or 0x, up to 2147483647
(0x7FFFFFFF); none may be negative.
)",
    ExitStatuses,
};

} // namespace

// Both accessors return views of constexpr tables with static storage, so the span and the
// reference stay valid for the whole run.
std::span<const TOptionSpec> GenStreamOptions() noexcept
{
    return OptionSpecs;
}

const TToolHelp& GenStreamHelp() noexcept
{
    return Help;
}

} // namespace ravelin
