#include "WindowCommandLine.h"

#include "base/SafeText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

namespace ravelin {
namespace {

constexpr char ProgramName[] = "ravelin";
constexpr int ExitUsage = 2;

} // namespace

TWindowArguments::TWindowArguments(int argc, char* argv[]) : texts_(argv, argv + argc)
{
    const auto end = std::find(texts_.begin() + (texts_.empty() ? 0 : 1), texts_.end(), "--");
    rest_ = static_cast<std::size_t>(end - texts_.begin());
    for (std::size_t i = 0; i < rest_; ++i)
        qtValues_.push_back(texts_[i].data());
    qtValues_.push_back(nullptr);
    qtCount_ = static_cast<int>(rest_);
}

QStringList TWindowArguments::Remaining() const
{
    QStringList remaining;
    for (int i = 0; i < qtCount_; ++i)
        remaining.append(QString::fromLocal8Bit(qtValues_[static_cast<std::size_t>(i)]));
    for (std::size_t i = rest_; i < texts_.size(); ++i)
        remaining.append(QString::fromLocal8Bit(texts_[i].c_str()));
    return remaining;
}

TWindowCommandLine::TWindowCommandLine()
    : help_({"h", "help"}, "print this help and exit"),
      version_({"v", "version"}, "print the version and exit")
{
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.setApplicationDescription(
        "Opens a window that lists the record headers of a TiVo stream file,\n"
        "one line of hex per record, chunk by chunk.");
    parser_.addOption(help_);
    parser_.addOption(version_);
    parser_.addPositionalArgument("FILE", "the stream file to put into the Stream filename field",
                                  "[FILE]");
}

void TWindowCommandLine::Read(const QStringList& arguments)
{
    arguments_ = arguments;
    valid_ = parser_.parse(arguments);
}

QString TWindowCommandLine::UsageErrorText() const
{
    // The option as it was spelled: Qt names it without its dashes.
    const auto spelled = [this](const QString& name) {
        for (const QString& argument : arguments_.mid(1)) {
            if (argument == "--")
                break;
            QString option = argument.section('=', 0, 0);
            if (option.startsWith('-') && QString(option).remove(QRegularExpression("^-+")) == name)
                return option;
        }
        return "--" + name;
    };
    if (const QStringList unknown = parser_.unknownOptionNames(); !unknown.isEmpty())
        return "unknown option '" + spelled(unknown.first()) + "'";
    // Ours take no value: "--help=1" is the one other mistake Qt finds.
    static const QRegularExpression valueGiven("^(-+(help|h|version|v))=");
    for (const QString& argument : arguments_.mid(1))
        if (const auto match = valueGiven.match(argument); match.hasMatch())
            return "option '" + match.captured(1) + "' takes no value";
    QString text = parser_.errorText();
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text.endsWith('.') ? text.chopped(1) : text;
}

TWindowCommandLine::TRequest TWindowCommandLine::Request() const
{
    if (!valid_)
        return TRequest::UsageError;
    if (parser_.isSet(help_))
        return TRequest::Help;
    if (parser_.isSet(version_))
        return TRequest::Version;
    return TRequest::Window;
}

std::optional<QString> TWindowCommandLine::File() const
{
    const QStringList files = parser_.positionalArguments();
    return files.isEmpty() ? std::nullopt : std::optional(files.first());
}

int TWindowCommandLine::Answer() const
{
    switch (Request()) {
    case TRequest::Help: {
        // The usage line names the program as the application object's first
        // argument; a core application over the installed name keeps it
        // "ravelin" wherever the binary lies. It needs no display.
        std::array<char, sizeof(ProgramName)> name{};
        std::copy(std::begin(ProgramName), std::end(ProgramName), name.begin());
        int argc = 1;
        char* argv[] = {name.data(), nullptr};
        const QCoreApplication core(argc, argv);
        std::fputs(parser_.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    case TRequest::Version: std::printf("%s %s\n", ProgramName, RAVELIN_VERSION); return 0;
    case TRequest::UsageError:
        std::fprintf(stderr,
                     "%s: %s\nUsage: %s [options] [FILE]\nTry '%s --help' for more information.\n",
                     ProgramName, EscapeControls(UsageErrorText().toStdString()).c_str(),
                     ProgramName, ProgramName);
        return ExitUsage;
    case TRequest::Window: break;
    }
    return 0;
}

} // namespace ravelin
