#pragma once

#include <QString>

#include <optional>

class QEvent;
class QWidget;

namespace ravelin {

// Ctrl+O: the file dialog, offering the recordings' endings; empty when
// nothing was chosen.
QString AskStreamFile(QWidget& parent, const QString& current);
// A drag or drop of a local file: the file, once accepted. Drags that carry
// no local file are not taken.
std::optional<QString> TakeFileDrop(QEvent& event);

} // namespace ravelin
