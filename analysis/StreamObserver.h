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
    // False for an observer that ignores records: a walk tells millions,
    // and the call to ignore one costs more than judging it. Asked again at
    // each chunk.
    virtual bool TakesRecords() const noexcept { return true; }
};

// Hands everything on to each observer in turn.
class TStreamObservers final : public TStreamObserver {
public:
    void Add(TStreamObserver& observer)
    {
        observers_.push_back(&observer);
        FindRecordTakers();
    }

    void ChunkFound(const TChunkFacts& chunk) override
    {
        for (TStreamObserver* observer : observers_)
            observer->ChunkFound(chunk);
        FindRecordTakers();
    }
    void RecordFound(const TRecordFacts& record) override
    {
        for (TStreamObserver* observer : recordTakers_)
            observer->RecordFound(record);
    }
    void ProblemFound(const TProblem& problem) override
    {
        for (TStreamObserver* observer : observers_)
            observer->ProblemFound(problem);
    }

    bool TakesRecords() const noexcept override { return !recordTakers_.empty(); }

private:
    void FindRecordTakers()
    {
        recordTakers_.clear();
        for (TStreamObserver* observer : observers_)
            if (observer->TakesRecords())
                recordTakers_.push_back(observer);
    }

    std::vector<TStreamObserver*> observers_;
    std::vector<TStreamObserver*> recordTakers_;
};

} // namespace ravelin
