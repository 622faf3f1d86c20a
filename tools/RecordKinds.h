#pragma once

#include <cstdint>

namespace ravelin::generator {

// The record types and subtypes of real streams that the generator writes;
// the audio and video types are the reader's own (stream/RecordHeader.h).

inline constexpr std::uint8_t CaptionType = 0x01;
inline constexpr std::uint8_t ExtendedDataType = 0x02;
inline constexpr std::uint8_t DataServicesType = 0x03;
inline constexpr std::uint8_t OtherDataType = 0x05;
inline constexpr std::uint8_t InlineSubtype = 0x0E;

inline constexpr std::uint8_t ContinuedSubtype = 0x2; // audio and video
inline constexpr std::uint8_t VideoPesSubtype = 0x6;
inline constexpr std::uint8_t SequenceSubtype = 0x7;
inline constexpr std::uint8_t IPictureSubtype = 0x8;
inline constexpr std::uint8_t PPictureSubtype = 0xA;
inline constexpr std::uint8_t BPictureSubtype = 0xB;
inline constexpr std::uint8_t GopSubtype = 0xC;
inline constexpr std::uint8_t MpegPesSubtype = 0x3;
inline constexpr std::uint8_t MpegDataSubtype = 0x4;
inline constexpr std::uint8_t Ac3Subtype = 0x9;

} // namespace ravelin::generator
