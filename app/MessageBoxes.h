#pragma once

#include "stream/ChunkReader.h"

#include <exception>
#include <string>
#include <string_view>

namespace ravelin {

enum class TBoxIcon { None, Stop };

// Every message box of the window goes through this one interface: the
// reader's "File error" box (it is the reader's TMessageSink) and the standard
// error display. Tests put a recorder in its place, so none of them ever
// waits on a modal box.
class TMessageBoxes : public TMessageSink {
public:
    // An application-modal box with one OK button.
    virtual void ShowBox(std::string_view text, std::string_view caption, TBoxIcon icon) = 0;

    // The reader's box has no icon.
    void ShowMessage(std::string_view text, std::string_view caption) final
    {
        ShowBox(text, caption, TBoxIcon::None);
    }
};

// The real boxes: QMessageBox, modal for the whole application.
class TDialogBoxes final : public TMessageBoxes {
public:
    void ShowBox(std::string_view text, std::string_view caption, TBoxIcon icon) override;
};

// The caption of the error display: the program file's name without its
// folder and without everything from its first ".", the first character in
// upper case and the rest in lower case ("/usr/bin/ravelin" gives "Ravelin").
std::string ApplicationTitle(std::string_view programFile);

// The title of the running program.
std::string ProgramTitle();

// The standard error display: a stop box captioned with the application
// title. EAbort shows nothing.
void ShowStandardError(TMessageBoxes& boxes, std::string_view title, const std::exception& error);

} // namespace ravelin
