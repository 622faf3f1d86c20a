#include "Form1.h"
#include "MessageBoxes.h"
#include "WindowCommandLine.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <optional>

int main(int argc, char* argv[])
{
    using ravelin::TWindowCommandLine;
    ravelin::TWindowArguments arguments(argc, argv);
    TWindowCommandLine commandLine;
    commandLine.Read(arguments.Remaining());

    // Which options Qt takes is Qt's to know, and depends on the platform
    // (-display and -geometry are X11's). Only when something on the line is
    // not ours does QApplication come first, to take its options; what it
    // leaves is read again, and what is still unknown is a usage error. Qt
    // starts its platform for that, so such a line needs a display even with
    // --help, unless it names a platform that needs none.
    std::optional<QApplication> application;
    if (commandLine.HasUnknownOptions()) {
        application.emplace(arguments.QtCount(), arguments.QtValues());
        commandLine.Read(arguments.Remaining());
    }
    if (commandLine.Request() != TWindowCommandLine::TRequest::Window) {
        application.reset();
        return commandLine.Answer();
    }
    if (!application)
        application.emplace(arguments.QtCount(), arguments.QtValues());

    ravelin::TDialogBoxes boxes;
    try {
        ravelin::TForm1 Form1(boxes);
        // "ravelin FILE" opens with FILE in the stream field.
        if (const std::optional<QString> file = commandLine.File())
            Form1.SetStreamFile(*file);
        Form1.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        ravelin::ShowStandardError(boxes, ravelin::ProgramTitle(), error);
    }
    return 0;
}
