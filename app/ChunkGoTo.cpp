/*
 * Asks the user where to go and turns the answer into a place. Ask first reads the stream's ends
 * aside, to offer the first media chunk and the last chunk, then asks through the test asker or
 * the dialog. A chunk number is returned as is; a byte offset is found with a second read aside
 * and described by DescribeByte.
 */
#include "ChunkGoTo.h"

#include "AsideRead.h"
#include "GoToDialog.h"
#include "analysis/StreamEnds.h"

namespace ravelin {

std::optional<TChunkGoTo::TPlace> TChunkGoTo::Ask(const std::string& fileName,
                                                  bool recorderCount) const
{
    // The file name is captured by value, since the read may outlive the call. If the read is
    // given up on, empty ends are used, and the window offers no bounds.
    const TStreamEnds ends = ReadAsideFor<TStreamEnds>(owner_, [fileName] {
                                 return FindStreamEnds(fileName);
                             }).value_or(TStreamEnds{});
    std::optional<std::int64_t> last;
    // A count of 12 chunks offers 11 as the last; with no count, or a count of 0, no last chunk is
    // offered.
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
    // A chunk number goes unchecked, with no byte and a file offset of 0.
    if (!asked->ByteOffset)
        return TPlace{asked->Value, std::nullopt, 0, {}};
    const std::int64_t offset = asked->Value;
    const auto byte =
        ReadAsideFor<std::optional<TFileByte>>(owner_, [fileName, offset, recorderCount] {
            return LocateFileByte(fileName, offset, recorderCount);
        });
    // The outer optional is empty only on Cancel, which is treated as if nothing was asked. The
    // inner one is empty when no chunk holds the byte, which still yields a place that says why.
    if (!byte)
        return std::nullopt; // given up on
    if (!*byte)
        return TPlace{std::nullopt, std::nullopt, offset,
                      QStringLiteral("Byte %1 lies in no chunk of the file: past its end, or in "
                                     "an archive's headers.")
                          .arg(offset)};
    return TPlace{(*byte)->Chunk, *byte, offset, DescribeByte(**byte, offset)};
}

// Every description opens with the byte's file offset, its offset in the chunk and the chunk's
// number, then adds the part of the chunk it lies in.
QString DescribeByte(const TFileByte& byte, std::int64_t fileOffset)
{
    const QString where = QStringLiteral("Byte %1 of the file is byte %2 of chunk %3")
                              .arg(fileOffset)
                              .arg(byte.InChunk)
                              .arg(byte.Chunk);
    switch (byte.Location.Place) {
    case TBytePlace::Count: return where + QStringLiteral(", in its record count (bytes 0-3).");
    case TBytePlace::Header:
        return where + QStringLiteral(", in the header of record %1.").arg(byte.Location.Record);
    case TBytePlace::Payload:
        return where + QStringLiteral(", in the payload of record %1.").arg(byte.Location.Record);
    case TBytePlace::Padding:
        return where + QStringLiteral(", in its padding behind the last payload.");
    case TBytePlace::TableTooLarge:
        return where + QStringLiteral(", whose table is too large to list.");
    case TBytePlace::PastTheEnd: return where + QStringLiteral(", past the end of the file.");
    }
    // A place outside the listed cases just ends the sentence.
    return where + QLatin1Char('.');
}

} // namespace ravelin
