#pragma once

#include "interfaces/TextView.h"

#include <string_view>

class QLabel;

namespace ravelin {

// A summary label of the window as the Display run sees it. Like the
// original labels it sizes itself to its caption, so "Records: 8191(dec)" is
// never cut off whatever the font.
class TLabelBinding final : public TLabelView {
public:
    explicit TLabelBinding(QLabel& label) : label_(label) {}

    void SetCaption(std::string_view caption) override;

private:
    QLabel& label_;
};

} // namespace ravelin
