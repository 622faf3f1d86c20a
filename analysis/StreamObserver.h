#pragma once

#include "analysis/StreamFacts.h"

#include <vector>

namespace ravelin {

// Told of everything a walk over a stream finds, in stream order: a chunk,
// its own problems, then each of its records followed by the record's
// problems.
class TStreamObserver {
public:
    virtual ~TStreamObserver() = default;
    virtual void ChunkFound(const TChunkFacts&) {}
    virtual void RecordFound(const TRecordFacts&) {}
    virtual void ProblemFound(const TProblem&) {}
};

// Hands everything on to each observer in turn.
class TStreamObservers final : public TStreamObserver {
public:
    void Add(TStreamObserver& observer) { observers_.push_back(&observer); }

    void ChunkFound(const TChunkFacts& chunk) override
    {
        for (TStreamObserver* observer : observers_)
            observer->ChunkFound(chunk);
    }
    void RecordFound(const TRecordFacts& record) override
    {
        for (TStreamObserver* observer : observers_)
            observer->RecordFound(record);
    }
    void ProblemFound(const TProblem& problem) override
    {
        for (TStreamObserver* observer : observers_)
            observer->ProblemFound(problem);
    }

private:
    std::vector<TStreamObserver*> observers_;
};

} // namespace ravelin
