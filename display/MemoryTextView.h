#pragma once

#include "interfaces/TextView.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// A text view held in memory: the text with CR LF line breaks, a colour and a
// typeface per character, and the rich text rule that a colour or typeface
// set on an empty selection applies to text inserted afterwards. Tests read
// listings from it; it is the reference the window's view is held to.
class TMemoryTextView final : public TTextView {
public:
    // capacity: the most characters the view holds, line breaks counted as
    // two; 0 for no limit.
    explicit TMemoryTextView(std::int64_t capacity = 0) : capacity_(capacity) {}

    void Clear() override;
    void SetColour(TColour colour) override;
    void SetFontName(std::string_view name) override;
    void AddLine(std::string_view text) override;
    std::int64_t TextLength() const override { return static_cast<std::int64_t>(text_.size()); }
    void Select(std::int64_t start, std::int64_t length) override;

    // The whole text, line breaks as CR LF.
    const std::string& Text() const noexcept { return text_; }
    // The lines without their line breaks.
    std::vector<std::string_view> Lines() const;
    TColour ColourAt(std::int64_t position) const;
    std::string_view FontNameAt(std::int64_t position) const;
    std::int64_t SelectionStart() const noexcept { return selectionStart_; }
    std::int64_t SelectionLength() const noexcept { return selectionLength_; }

private:
    std::int64_t capacity_;
    std::string text_;
    std::vector<TColour> colours_;
    std::vector<std::uint16_t> fonts_; // indexes into fontNames_
    std::vector<std::string> fontNames_{""};
    std::int64_t selectionStart_ = 0;
    std::int64_t selectionLength_ = 0;
    TColour insertColour_ = Colours::Black;
    std::uint16_t insertFont_ = 0;
};

} // namespace ravelin
