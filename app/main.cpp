#include "Form1.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <iterator>

namespace {

constexpr char ProgramName[] = "ravelin";
constexpr int ExitUsage = 2;

struct TQtOption {
    const char* Name;
    bool TakesValue;
};

// The options QApplication takes from the command line itself, as Qt's
// QGuiApplication and QApplication documentation lists them. The parser knows
// them only so that it neither calls them unknown nor takes their values for
// FILE.
constexpr std::array<TQtOption, 15> QtOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qmljsdebugger", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
}};

// The usage line of the help names the program as the application object's
// first argument; a core application over the installed name keeps it
// "ravelin" wherever the binary lies. It needs no display.
void PrintHelp(const QCommandLineParser& parser)
{
    std::array<char, sizeof(ProgramName)> name{};
    std::copy(std::begin(ProgramName), std::end(ProgramName), name.begin());
    int argc = 1;
    char* argv[] = {name.data(), nullptr};
    const QCoreApplication core(argc, argv);
    std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    // The command line is read before the QApplication exists, so --help,
    // --version and a usage error need no display.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        "Opens a window that lists the record headers of a TiVo stream file,\n"
        "one line of hex per record, chunk by chunk.");
    const QCommandLineOption helpOption({"h", "help"}, "print this help and exit");
    const QCommandLineOption versionOption({"v", "version"}, "print the version and exit");
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    for (const TQtOption& qt : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.Name));
        if (qt.TakesValue)
            option.setValueName("value");
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument("FILE", "the stream file to put into the Stream filename field",
                                 "[FILE]");

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!parser.parse(arguments)) {
        std::fprintf(
            stderr, "%s: %s\nUsage: %s [options] [FILE]\nTry '%s --help' for more information.\n",
            ProgramName, parser.errorText().toLocal8Bit().constData(), ProgramName, ProgramName);
        return ExitUsage;
    }
    if (parser.isSet(helpOption)) {
        PrintHelp(parser);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n", ProgramName, RAVELIN_VERSION);
        return 0;
    }

    QApplication application(argc, argv);
    ravelin::TDialogBoxes boxes;
    try {
        ravelin::TForm1 Form1(boxes);
        // "ravelin FILE" opens with FILE in the stream field.
        if (const QStringList files = parser.positionalArguments(); !files.isEmpty())
            Form1.SetStreamFile(files.first());
        Form1.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        ravelin::ShowStandardError(boxes, ravelin::ProgramTitle(), error);
    }
    return 0;
}
