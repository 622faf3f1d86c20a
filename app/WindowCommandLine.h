#pragma once

// The window program's command line. Its own options (FILE, --help,
// --version) are read here without an application object, so help, version
// and usage errors need no display. Qt's options are Qt's to know: main.cpp
// lets QApplication take them only when something on the line is not ours.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ravelin {

// A copy of main's arguments for QApplication to take its options from. Qt
// takes them wherever they stand, even behind "--", so it is shown only the
// part before; what follows "--" is ours, for a FILE that starts with a dash.
class TWindowArguments {
public:
    TWindowArguments(int argc, char* argv[]);
    TWindowArguments(const TWindowArguments&) = delete;
    TWindowArguments& operator=(const TWindowArguments&) = delete;

    // For QApplication's constructor, which keeps both as long as it lives
    // and takes its options out of them.
    int& QtCount() { return qtCount_; }
    char** QtValues() { return qtValues_.data(); }
    // The program's name, what Qt left of the part before "--", then "--"
    // and the rest.
    QStringList Remaining() const;

private:
    std::vector<std::string> texts_;
    std::vector<char*> qtValues_; // into texts_, ending in a null
    int qtCount_ = 0;
    std::size_t rest_ = 0; // where "--" stands in texts_, or their count
};

class TWindowCommandLine {
public:
    enum class TRequest { Window, Help, Version, UsageError };

    TWindowCommandLine();

    // Reads the arguments, the program's name first; a second reading
    // replaces the first.
    void Read(const QStringList& arguments);
    // Options that are not ours, which only Qt can tell to be its own or
    // wrong.
    bool HasUnknownOptions() const { return !parser_.unknownOptionNames().isEmpty(); }
    TRequest Request() const;
    // FILE, for the window's stream field.
    std::optional<QString> File() const;
    // Prints the help, the version or the usage error and gives the exit
    // status. No application object may exist then: the help makes its own.
    int Answer() const;

private:
    // What was wrong, in the words of the terminal tools' usage errors:
    // "unknown option '--bogus'", "option '--help' takes no value".
    QString UsageErrorText() const;

    QStringList arguments_;
    QCommandLineParser parser_;
    QCommandLineOption help_;
    QCommandLineOption version_;
    bool valid_ = false; // the last reading found nothing wrong
};

} // namespace ravelin
