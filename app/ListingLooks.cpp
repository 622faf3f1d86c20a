/*
 * Looks up facts in the file through ReadAsideFor with the given delay. Series3Behind finds the
 * Series 3 master of the last chunk kept. ChunksHeldAside returns a callable that reads the file's
 * chunk count each time it is called. Both give none when the read gives nothing.
 */
#include "ListingLooks.h"

#include "AsideRead.h"
#include "analysis/StreamEnds.h"

namespace ravelin {

std::optional<std::int64_t> Series3Behind(QWidget& window, const std::string& fileName,
                                          const TListedRecords& listed,
                                          std::chrono::milliseconds delay)
{
    // The last of the chunks kept: one behind chunk 0 when any is.
    if (listed.ChunksShown() == 0 || listed.Chunks().back().Number == 0)
        return std::nullopt;
    const std::int64_t chunk = listed.Chunks().back().Number;
    const auto master = ReadAsideFor<std::optional<TChunkAt>>(
        window, [fileName, chunk] { return Series3MasterOf(fileName, chunk); }, delay);
    // The outer optional is empty when the read gives no result, and the inner one when there is
    // no master.
    if (!master || !*master)
        return std::nullopt;
    return (*master)->Number;
}

std::function<std::optional<std::int64_t>()> ChunksHeldAside(QWidget& window, std::string fileName,
                                                             std::chrono::milliseconds delay)
{
    // The window is captured by reference, so it must outlive the callable.
    return [&window, fileName = std::move(fileName), delay] {
        // value_or turns a read that gives nothing into none, the same as no count.
        return ReadAsideFor<std::optional<std::int64_t>>(
                   window, [fileName] { return FindStreamEnds(fileName).Chunks; }, delay)
            .value_or(std::nullopt);
    };
}

} // namespace ravelin
