/*
 * Shows a caption on a QLabel, read as Latin-1, then fits the label to it.
 */
#include "LabelBinding.h"

#include <QLabel>
#include <QString>

namespace ravelin {

void TLabelBinding::SetCaption(std::string_view caption)
{
    label_.setText(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())));
    label_.adjustSize();
}

} // namespace ravelin
