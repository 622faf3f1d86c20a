#pragma once

#include "generator/Random.h"
#include "generator/StreamGenerator.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace ravelin::generator {

// One record as the stream model produces it, before it is fitted into a
// chunk; a cut one goes on as continued data (subtype 2).
struct TUnit {
    std::uint8_t Type = 0;
    std::uint8_t Subtype = 0;
    std::uint64_t Time = 0;
    bool Inline = false;
    std::uint8_t Data0 = 0;
    std::uint8_t Data1 = 0;
    bool Cuttable = false;
    std::vector<std::uint8_t> Payload;
    std::size_t Taken = 0;
};

// Pictures and audio frames in time order, turned into records.
class TMediaModel {
public:
    TMediaModel(const TStreamOptions& options, TRandom& random);

    TUnit& Front();
    void Pop() { units_.pop_front(); }

private:
    std::uint64_t AudioFrameNs() const;
    void AddNextEvent();
    TUnit& NewUnit(std::uint8_t type, std::uint8_t subtype, std::uint64_t time);
    void AddInline(std::uint8_t type, std::uint64_t time, std::uint8_t data0, std::uint8_t data1);
    void AddFiller(std::vector<std::uint8_t>& to, std::size_t count);
    void AddPicture(std::uint64_t time);
    void AddAudioFrame(std::uint64_t time);
    // What stands in front of a PES header in its payload.
    void AddPesLead(std::vector<std::uint8_t>& to) const;

    TRandom& random_;
    TAudioKind audio_;
    bool early_;
    std::size_t pesOffset_;
    std::uint64_t start_;
    std::uint64_t picture_ = 0;
    std::uint64_t audioFrame_ = 0;
    std::deque<TUnit> units_;
};

} // namespace ravelin::generator
