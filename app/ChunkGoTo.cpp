#include "ChunkGoTo.h"

#include "GoToDialog.h"
#include "analysis/StreamEnds.h"

namespace ravelin {

std::optional<std::int64_t> TChunkGoTo::AskChunk(const std::string& fileName) const
{
    const TStreamEnds ends = FindStreamEnds(fileName);
    std::optional<std::int64_t> last;
    if (ends.Chunks && *ends.Chunks > 0)
        last = *ends.Chunks - 1;
    std::optional<TGoTo> asked;
    if (asker_) {
        asked = asker_(ends.FirstMediaChunk, last);
    } else {
        TGoToDialog dialog(&owner_, ends.FirstMediaChunk, last);
        if (dialog.exec() == QDialog::Accepted)
            if (const auto value = dialog.Value())
                asked = TGoTo{*value, dialog.ByteOffset()};
    }
    if (!asked)
        return std::nullopt;
    if (asked->ByteOffset)
        return ChunkAtFileOffset(fileName, asked->Value);
    return asked->Value;
}

} // namespace ravelin
