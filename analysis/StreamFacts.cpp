/*
 * Maps each problem kind to the short name shown for it, and tells which kinds belong to one
 * record of a table rather than to a whole chunk.
 */
#include "StreamFacts.h"

namespace ravelin {

std::string_view ProblemName(TProblemKind kind) noexcept
{
    switch (kind) {
    case TProblemKind::FileCut: return "file-cut";
    case TProblemKind::TableTooLarge: return "table-too-large";
    case TProblemKind::MasterChunkMisplaced: return "master-chunk-misplaced";
    case TProblemKind::ZeroChunk: return "zero-chunk";
    case TProblemKind::PayloadOverrun: return "payload-overrun";
    case TProblemKind::PesHeaderMissing: return "pes-header-missing";
    case TProblemKind::UnknownType: return "unknown-type";
    }
    // Any kind not listed above yields an empty view.
    return {};
}

bool IsRecordProblem(TProblemKind kind) noexcept
{
    return kind == TProblemKind::PayloadOverrun || kind == TProblemKind::PesHeaderMissing ||
           kind == TProblemKind::UnknownType;
}

} // namespace ravelin
