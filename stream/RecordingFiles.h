#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelin {

// How a recording's file holds its stream.
enum class TRecordingForm : std::uint8_t {
    Stream,  // the chunks themselves, from the first byte
    Archive, // a tar archive whose .ty members hold the chunks
};

// The endings of the names recordings come in, in any case. A directory
// walk takes the files with these names, the window's file chooser offers
// them, and the file types installed for the desktop claim them.
struct TRecordingEnding {
    std::string_view Ending;
    TRecordingForm Form;
    std::string_view Holds; // in words
};

inline constexpr std::array<TRecordingEnding, 3> RecordingEndings{{
    {".ty", TRecordingForm::Stream, "the stream itself, or one 512 MiB part of it"},
    {".ty+", TRecordingForm::Stream, "a .ty whose extractor appended show metadata"},
    {".tmf", TRecordingForm::Archive,
     "a tar archive: the recording's showing.xml, then its .ty parts"},
}};

// Whether a file name (a path's last part) ends as a recording's does.
inline bool IsRecordingName(std::string_view name) noexcept
{
    return std::any_of(
        RecordingEndings.begin(), RecordingEndings.end(), [name](const TRecordingEnding& ending) {
            const std::string_view end = ending.Ending;
            return name.size() >= end.size() &&
                   std::equal(end.begin(), end.end(), name.end() - end.size(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) ==
                              std::tolower(static_cast<unsigned char>(b));
                   });
        });
}

// ".ty, .ty+, .tmf"
inline std::string RecordingEndingsText()
{
    std::string text;
    for (const TRecordingEnding& ending : RecordingEndings)
        text += (text.empty() ? "" : ", ") + std::string(ending.Ending);
    return text;
}

} // namespace ravelin
