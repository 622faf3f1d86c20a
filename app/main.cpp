#include "Form1.h"
#include "MessageBoxes.h"
#include "WindowCommandLine.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <string_view>
#include <vector>

int main(int argc, char* argv[])
{
    using ravelin::TWindowCommandLine;
    // The command line is read before Qt starts its platform, so the help,
    // the version and a usage error need no display.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const TWindowCommandLine commandLine(args);
    if (commandLine.Request() != TWindowCommandLine::TRequest::Window)
        return commandLine.Answer();

    // QApplication takes its own options out of what it is shown.
    ravelin::TWindowArguments arguments(argc, argv);
    QApplication application(arguments.QtCount(), arguments.QtValues());
    ravelin::TDialogBoxes boxes;
    try {
        ravelin::TForm1 Form1(boxes);
        // "ravelin FILE" opens with FILE in the stream field.
        if (const auto& file = commandLine.File())
            Form1.SetStreamFile(QString::fromLocal8Bit(*file));
        Form1.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        ravelin::ShowStandardError(boxes, ravelin::ProgramTitle(), error);
    }
    return 0;
}
