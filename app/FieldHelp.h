#pragma once

class QWidget;

namespace ravelin {

// The designed fields, check boxes and button, whose tooltips say what each
// takes.
struct TFieldHelpControls {
    QWidget* StreamFileEdit;
    QWidget* OffsetEdit;
    QWidget* ChunksEdit;
    QWidget* SizeEdit;
    QWidget* AudioCheck;
    QWidget* VideoCheck;
    QWidget* UnknownCheck;
    QWidget* LineBreakCheck;
    QWidget* ConvertBtn;
};

void SetFieldHelp(const TFieldHelpControls& controls);

} // namespace ravelin
