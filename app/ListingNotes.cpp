/*
 * Turns what a listing run ended with, or a chosen record that a filter hides, into one message on
 * the notice bar, with at most one offer. Listed tries its cases in a fixed order and says only
 * the first that holds: a chunk with records behind the Series 3 master, then any chunk behind it,
 * then the recorder's counts being on, then an 8-bit chunk in this listing, then one the Recording
 * window found; otherwise the bar is cleared. The filters and actions given at construction are
 * used only when an offer is taken.
 */
#include "ListingNotes.h"

#include "ListingNotice.h"
#include "base/HexText.h"
#include "stream/Chunk.h"
#include "stream/RecordTypes.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <algorithm>
#include <string>

namespace ravelin {
namespace {

// Finds the first listed chunk whose count as the recorder wrote it differs from the count read
// from bytes 0-1, passing over chunks that begin with the master chunk signature; returns null
// when there is none.
const TListedChunk* EightBitChunk(const TListedRecords& listed)
{
    const auto& chunks = listed.Chunks();
    const auto at = std::find_if(chunks.begin(), chunks.end(), [](const TListedChunk& chunk) {
        return chunk.RecorderCount != chunk.RecordCount &&
               !std::equal(MasterChunkSignature.begin(), MasterChunkSignature.end(),
                           chunk.FirstBytes.begin());
    });
    return at == chunks.end() ? nullptr : &*at;
}

// The check box of a record's type, as the listing's filter names it.
QString CheckFor(std::uint8_t type)
{
    return type == AudioType   ? QStringLiteral("Audio")
           : type == VideoType ? QStringLiteral("Video")
                               : QStringLiteral("Unknown");
}

} // namespace

TListingNotes::TListingNotes(TListingNotice& bar, TFilters filters, TActions actions)
    : bar_(bar), filters_(filters), actions_(std::move(actions))
{
}

void TListingNotes::Listed(const TListedRecords& listed, std::optional<std::int64_t> series3,
                           bool eightBitFound)
{
    const auto& chunks = listed.Chunks();
    // Only a chunk that both lies past the master and read as holding records is reported, so a
    // fragment that happens to parse as a table is named by its number and record count.
    const auto behind = std::find_if(chunks.begin(), chunks.end(), [&](const TListedChunk& c) {
        return series3 && c.Number > *series3 && c.Records > 0;
    });
    // Fragments have no count of either width: nothing is offered for them.
    const bool fragments = std::any_of(chunks.begin(), chunks.end(), [&](const TListedChunk& c) {
        return series3 && c.Number > *series3;
    });
    // This message returns early and carries no offer, because neither reading of the counts makes
    // those lines records.
    if (behind != chunks.end()) {
        bar_.Say(QStringLiteral("Chunk %1 lies behind the Series 3 master chunk %2: its bytes are "
                                "transport-stream fragments that happen to read as a table of %3 "
                                "records. The lines listed are no records.")
                     .arg(behind->Number)
                     .arg(*series3)
                     .arg(behind->RecordCount));
        return;
    }
    // Taking this offer switches to the recorder's counts through RecorderCount(true).
    const auto offerRecorder = [this](const QString& text) {
        bar_.Say(text, QStringLiteral("Read the recorder's counts"),
                 [this] { actions_.RecorderCount(true); });
    };
    // Checked after the case above, so a chunk past the master that read no records clears the bar
    // instead of leading on to an 8-bit offer.
    if (fragments) {
        bar_.Clear();
        return;
    }
    // With the recorder's counts already on, the offer is the way back to bytes 0-1.
    if (listed.RecorderCounts()) {
        bar_.Say(QStringLiteral("Record counts as the recorder wrote them: byte 0 alone where bit "
                                "7 of byte 3 is clear, else bytes 0-1."),
                 QStringLiteral("Read bytes 0-1"), [this] { actions_.RecorderCount(false); });
    } else if (const TListedChunk* eight = EightBitChunk(listed)) {
        // For example, a chunk whose recorder wrote 40 but whose bytes 0-1 read 296 gets a message
        // saying that lines past record 40 are payload.
        offerRecorder(QStringLiteral("Chunk %1 counts its records in byte 0 alone: the recorder "
                                     "wrote %2, and bytes 0-1 read as %3, so lines past record "
                                     "%2 are payload bytes read as headers.")
                          .arg(eight->Number)
                          .arg(eight->RecorderCount)
                          .arg(eight->RecordCount));
    } else if (eightBitFound) {
        offerRecorder(QStringLiteral("The Recording window found chunks that count their records "
                                     "in byte 0 alone (8-bit counts)."));
    } else {
        bar_.Clear();
    }
}

// Either reason or both may hold; with both, they are joined by ", and ".
void TListingNotes::Hidden(std::int64_t chunk, std::size_t record, const THiddenRecord& hidden)
{
    QStringList by;
    if (hidden.ByType)
        by << QStringLiteral("%1 is unchecked").arg(CheckFor(hidden.Type));
    if (hidden.BySize)
        by << QStringLiteral("Packet Size leaves out its size %1").arg(hidden.Size);
    bar_.Say(QStringLiteral("Record %1 of chunk %2 (type %3) is hidden: %4.")
                 .arg(record)
                 .arg(chunk)
                 .arg(QString::fromStdString(HexLiteral(hidden.Type)),
                      by.join(QStringLiteral(", and "))),
             QStringLiteral("Show it"), [this, chunk, record, hidden] {
                 // The lambda holds its own copy of hidden, chunk and record, so it stays valid
                 // after this call returns. Any type other than audio or video re-checks the
                 // Unknown box.
                 if (hidden.ByType)
                     (hidden.Type == AudioType   ? filters_.Audio
                      : hidden.Type == VideoType ? filters_.Video
                                                 : filters_.Unknown)
                         ->setChecked(true);
                 // The Packet Size field is given the text "*".
                 if (hidden.BySize)
                     filters_.Size->setText(QStringLiteral("*"));
                 // The display is asked for only after the filters have been changed, so that the
                 // record can be listed.
                 actions_.Display(chunk, record);
             });
}

void TListingNotes::Say(const QString& text)
{
    bar_.Say(text);
}

} // namespace ravelin
