#include "Form1.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QStringList>

#include <exception>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ravelin::TDialogBoxes boxes;
    try {
        ravelin::TForm1 Form1(boxes);
        // "ravelin FILE" opens with FILE in the stream field.
        if (const QStringList arguments = QApplication::arguments(); arguments.size() > 1)
            Form1.SetStreamFile(arguments.at(1));
        Form1.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        ravelin::ShowStandardError(boxes, ravelin::ProgramTitle(), error);
    }
    return 0;
}
