/*
 * Records message boxes instead of showing them: each ShowBox appends a TShownBox holding copies
 * of its views to Shown, and tests compare that list with expected boxes by the defaulted
 * equality.
 */
#pragma once

#include "MessageBoxes.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::test {

struct TShownBox {
    std::string Text;
    std::string Caption;
    TBoxIcon Icon = TBoxIcon::None;
    std::string Details{}; // below the text

    friend bool operator==(const TShownBox&, const TShownBox&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TShownBox& box)
    {
        // Names only the stop icon and non-empty details, so boxes differing by another icon print
        // alike.
        return out << '"' << box.Text << "\" captioned \"" << box.Caption << '"'
                   << (box.Icon == TBoxIcon::Stop ? " (stop)" : "")
                   << (box.Details.empty() ? "" : " details \"" + box.Details + '"');
    }
};

// Stands in for the modal boxes: records what would have been shown.
class TBoxRecorder final : public TMessageBoxes {
public:
    void ShowBox(std::string_view text, std::string_view caption, TBoxIcon icon,
                 std::string_view details) override
    {
        Shown.push_back({std::string(text), std::string(caption), icon, std::string(details)});
    }

    std::vector<TShownBox> Shown;
};

} // namespace ravelin::test
