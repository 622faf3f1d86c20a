#pragma once

#include <cstddef>

namespace ravelin {

// Where each part of a record line stands. Every line is 134 characters:
//
//   columns  width  content
//   0-50     51     the 16 header bytes, "XX ", two spaces between groups of four
//   51-62    12     audio/video: " size=" + five hex digits + " "; others: spaces
//   63-69    7      kind label
//   70-72    3      " | "
//   73-133   61     audio/video: the payload window; others: spaces
//
// The payload window is 19 chunk bytes, the three before the payload and its
// first sixteen, in groups of 3, 4, 4, 4 and 4.
struct TLineField {
    int Start;
    int Width;
    constexpr int End() const noexcept { return Start + Width; }
};

namespace LineColumns {
inline constexpr TLineField Header{0, 51};
inline constexpr TLineField Size{51, 12};
inline constexpr TLineField SizeText{52, 10}; // "size=" and the five digits
inline constexpr TLineField Kind{63, 7};
inline constexpr TLineField Separator{70, 3};
inline constexpr TLineField Window{73, 61};
inline constexpr TLineField WindowBefore{73, 8}; // the three bytes before the payload
} // namespace LineColumns

inline constexpr std::size_t RecordLineWidth = 134;
inline constexpr std::size_t PayloadWindowBefore = 3;
inline constexpr std::size_t PayloadWindowAfter = 16;
inline constexpr std::size_t PayloadWindowBytes = PayloadWindowBefore + PayloadWindowAfter;

// Header byte i: three characters a byte, one extra space after bytes 3, 7 and 11.
constexpr int HeaderByteColumn(int i) noexcept
{
    return LineColumns::Header.Start + 3 * i + i / 4;
}

// Window byte j: one extra space after window bytes 2, 6, 10 and 14.
constexpr int WindowByteColumn(int j) noexcept
{
    return LineColumns::Window.Start + 3 * j + (j + 1) / 4;
}

static_assert(HeaderByteColumn(15) + 3 == LineColumns::Size.Start);
static_assert(LineColumns::Size.End() == LineColumns::Kind.Start);
static_assert(LineColumns::Kind.End() == LineColumns::Separator.Start);
static_assert(LineColumns::Separator.End() == LineColumns::Window.Start);
static_assert(WindowByteColumn(static_cast<int>(PayloadWindowBytes) - 1) + 3 ==
              static_cast<int>(RecordLineWidth));
static_assert(LineColumns::Window.End() == static_cast<int>(RecordLineWidth));

} // namespace ravelin
