#pragma once

#include "interfaces/MessageSink.h"

#include <exception>
#include <string>
#include <string_view>

namespace ravelin {

enum class TBoxIcon { None, Stop };

// The caption of the box for a file that does not open or cannot be read.
inline constexpr std::string_view OpenFailureCaption = "File error";
inline constexpr std::string_view ReadFailurePrefix = "Failed to read input file ";

// Every message box of the window goes through this one interface: the run's
// "File error" box (it is the run's TMessageSink) and the standard error
// display. Tests put a recorder in its place, so none of them ever waits on a
// modal box.
class TMessageBoxes : public TMessageSink {
public:
    // An application-modal box with one OK button. The text is the box's
    // own; the details, when there are any, are said below it, smaller (Qt's
    // informative text).
    virtual void ShowBox(std::string_view text, std::string_view caption, TBoxIcon icon,
                         std::string_view details = {}) = 0;

    // "Failed to open input file NAME", captioned "File error", with no icon;
    // the system's reason is the box's details.
    void ShowOpenFailure(std::string_view fileName, std::string_view reason) final
    {
        ShowBox(std::string(OpenFailurePrefix) + std::string(fileName), OpenFailureCaption,
                TBoxIcon::None, reason);
    }
    // "Failed to read input file NAME: Input/output error", captioned as the
    // open failure is.
    void ShowReadFailure(std::string_view fileName, std::string_view reason) final
    {
        ShowBox(std::string(ReadFailurePrefix) + std::string(fileName) + ": " + std::string(reason),
                OpenFailureCaption, TBoxIcon::None);
    }
};

// The real boxes: QMessageBox, modal for the whole application.
class TDialogBoxes final : public TMessageBoxes {
public:
    void ShowBox(std::string_view text, std::string_view caption, TBoxIcon icon,
                 std::string_view details) override;
};

// The caption of the error display: the program file's name without its
// folder and without everything from its first ".", the first character in
// upper case and the rest in lower case ("/usr/bin/ravelin" gives "Ravelin").
std::string ApplicationTitle(std::string_view programFile);

// The title of the running program.
std::string ProgramTitle();

// The standard error display: a stop box captioned with the application
// title, with the details given below its text. EAbort shows nothing.
void ShowStandardError(TMessageBoxes& boxes, std::string_view title, const std::exception& error,
                       std::string_view details = {});

} // namespace ravelin
