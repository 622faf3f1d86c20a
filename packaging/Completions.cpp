// ravelin-completions: the shell completions of the terminal tools, made at
// build time from the option tables their command lines are read with, so
// that what a shell offers is what the programs take.
//
//   ravelin-completions bash|zsh|fish PROGRAM OUT
//
// Each offers the options, the values of an option that takes one of a few
// (--color's, --audio's), file names for a value named FILE, and file
// names where the program takes FILEs.

#include "base/CommandLine.h"
#include "cli/Options.h"
#include "generator/GenStreamOptions.h"

#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ravelin;

// One program that completions can be made for; main picks it by comparing Name exactly with the
// PROGRAM argument.
struct TProgram {
    std::string_view Name;
    std::span<const TOptionSpec> Options;
    bool TakesFiles; // FILE arguments beside the options
};

bool NamesFile(const TOptionSpec& option)
{
    // Only a value placeholder spelled exactly "FILE" gets file-name completion; each shell tests
    // Choices first, so an option with choices and a FILE value gets its choices.
    return option.Value == "FILE";
}

// The first clause of an option's text, for the shells that show one.
std::string Summary(const TOptionSpec& option)
{
    std::string text(option.Help);
    // 9 is the length of "{choices}", which becomes the option's choice list before the text is
    // cut.
    if (const auto at = text.find("{choices}"); at != std::string::npos)
        text.replace(at, 9, ChoiceList(option.Choices));
    // Each separator cuts the already cut text in turn, and at > 0 keeps a leading separator from
    // emptying it: "Offset to start at (bytes); hex allowed" becomes "Offset to start at (bytes)",
    // then "Offset to start at".
    for (const std::string_view end : {"; ", " (", ": "})
        if (const auto at = text.find(end); at != std::string::npos && at > 0)
            text.resize(at);
    return text;
}

// text inside single quotes.
std::string SingleQuoted(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        // A quote inside closes the quoting, adds an escaped quote and reopens it: it's becomes
        // 'it'\''s', which the shell reads back as it's.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Joins with single spaces, the word-list form that compgen -W, zsh's (...) action and fish's -a
// all read.
std::string Words(std::span<const std::string_view> words)
{
    std::string list;
    for (const std::string_view word : words) {
        if (!list.empty())
            list += ' ';
        list += word;
    }
    return list;
}

// "-o | --offset": the names a case pattern matches.
std::string Pattern(const TOptionSpec& option)
{
    std::string pattern;
    if (option.Short != '\0')
        pattern = std::string("-") + option.Short + " | ";
    return pattern + "--" + std::string(option.Long);
}

std::string Bash(const TProgram& program)
{
    std::string function = "_" + std::string(program.Name);
    // Dashes become underscores, so "ravelin-dump" gives the function "_ravelin_dump".
    for (char& c : function)
        if (c == '-')
            c = '_';
    // words gathers every option name; cases gets one arm for each option with choices or a FILE
    // value; valued gathers the patterns of every other value-taking option into one shared arm.
    std::string words;
    std::string cases;
    std::string valued;
    for (const TOptionSpec& option : program.Options) {
        if (option.Short != '\0')
            words += std::string(words.empty() ? "" : " ") + "-" + option.Short;
        words += std::string(words.empty() ? "" : " ") + "--" + std::string(option.Long);
        if (!option.Choices.empty())
            cases += "    " + Pattern(option) + ")\n        mapfile -t COMPREPLY < <(compgen -W " +
                     SingleQuoted(Words(option.Choices)) +
                     " -- \"$cur\")\n        return\n"
                     "        ;;\n";
        else if (NamesFile(option))
            cases += "    " + Pattern(option) +
                     ")\n        compopt -o filenames\n"
                     "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
                     "        return\n        ;;\n";
        else if (option.TakesValue())
            valued += (valued.empty() ? "" : " | ") + Pattern(option);
    }
    // After an option whose value is free text, offering nothing keeps option names from being
    // offered where the value goes.
    if (!valued.empty())
        cases += "    " + valued +
                 ")\n        # a number or an expression: nothing to offer\n"
                 "        COMPREPLY=()\n        return\n        ;;\n";

    // For "--color=al", cur is "al" and prev is "="; prev then moves two words back to "--color"
    // so its case arm matches, and a cur of "=" alone becomes empty.
    std::string text =
        "# bash completion for " + std::string(program.Name) +
        ", made from its option table    -*- shell-script -*-\n\n" + function +
        "()\n{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    # Bash splits \"--color=al\" into \"--color\" \"=\" \"al\".\n"
        "    if [[ $cur == = ]]; then\n        cur=\n"
        "    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then\n"
        "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n    fi\n";
    // Once a "--" word comes before the cursor, every further word is completed as a file name.
    if (program.TakesFiles)
        text += "\n    local word\n"
                "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
                "        if [[ $word == -- ]]; then\n"
                "            compopt -o filenames\n"
                "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
                "            return\n        fi\n    done\n";
    // The arms return early; falling through means the word before the cursor takes no value.
    text += "\n    case $prev in\n" + cases + "    esac\n\n";
    const std::string options =
        "mapfile -t COMPREPLY < <(compgen -W " + SingleQuoted(words) + " -- \"$cur\")";
    // A program with file arguments offers option names only for a word starting with "-", and
    // file names otherwise.
    if (program.TakesFiles)
        text += "    if [[ $cur == -* ]]; then\n        " + options +
                "\n        return\n    fi\n    compopt -o filenames\n"
                "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n";
    else
        text += "    " + options + "\n";
    text += "}\ncomplete -F " + function + " " + std::string(program.Name) + "\n";
    return text;
}

// What zsh's _arguments shows between brackets and after colons.
std::string ZshText(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        // Escaped so that a summary or value name holding these characters cannot end an
        // _arguments field early.
        if (c == '[' || c == ']' || c == ':' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string Zsh(const TProgram& program)
{
    std::vector<std::string> arguments;
    for (const TOptionSpec& option : program.Options) {
        std::string action;
        // Choices give ":VALUE:(a b)", FILE gives _files, and any other value gets a single-space
        // action, which shows the value name without offering completions.
        if (!option.Choices.empty())
            action = ":" + ZshText(std::string(option.Value)) + ":(" + Words(option.Choices) + ")";
        else if (NamesFile(option))
            action = ":FILE:_files";
        else if (option.TakesValue())
            action = ":" + ZshText(std::string(option.Value)) + ": ";
        const std::string describe = "[" + ZshText(Summary(option)) + "]" + action;
        // A trailing "=" lets the long option's value follow "=" or come as the next word; "+"
        // after the short name lets its value be joined or separate.
        const std::string longName =
            "--" + std::string(option.Long) + (option.TakesValue() ? "=" : "");
        if (option.Short != '\0') {
            const std::string shortName =
                std::string("-") + option.Short + (option.TakesValue() ? "+" : "");
            // Builds '(-o --offset)'{-o+,--offset=}'[text]action': brace expansion makes one spec
            // for each name, and the parenthesised list stops either name being offered once one
            // of them is on the line.
            std::string exclusive = "(-";
            exclusive += option.Short;
            exclusive += " --";
            exclusive += option.Long;
            exclusive += ")";
            std::string argument = SingleQuoted(exclusive);
            argument += "{";
            argument += shortName;
            argument += ",";
            argument += longName;
            argument += "}";
            argument += SingleQuoted(describe);
            arguments.push_back(std::move(argument));
        } else {
            arguments.push_back(SingleQuoted(longName + describe));
        }
    }
    if (program.TakesFiles)
        arguments.emplace_back("'*:FILE:_files'");
    // -s lets single-letter options be stacked, and -S makes "--" end the options.
    std::string text = "#compdef " + std::string(program.Name) + "\n# zsh completion for " +
                       std::string(program.Name) + ", made from its option table\n\n" +
                       "_arguments -s -S";
    for (const std::string& argument : arguments)
        text += " \\\n  " + argument;
    return text + "\n";
}

std::string Fish(const TProgram& program)
{
    const std::string command = "complete -c " + std::string(program.Name);
    std::string text =
        "# fish completion for " + std::string(program.Name) + ", made from its option table\n";
    // Without file arguments, -f turns off file-name completion for the whole command.
    if (!program.TakesFiles)
        text += command + " -f\n";
    for (const TOptionSpec& option : program.Options) {
        text += command;
        if (option.Short != '\0')
            text += std::string(" -s ") + option.Short;
        text += " -l " + std::string(option.Long);
        // -x requires a value and offers no files, with -a listing the choices; -r -F requires a
        // value and offers file names.
        if (!option.Choices.empty())
            text += " -x -a " + SingleQuoted(Words(option.Choices));
        else if (NamesFile(option))
            text += " -r -F";
        else if (option.TakesValue())
            text += " -x";
        text += " -d " + SingleQuoted(Summary(option)) + "\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const TProgram programs[] = {{"ravelin-dump", DumpOptions(), true},
                                 {"ravelin-genstream", GenStreamOptions(), false}};
    // Exit status 2 for wrong usage or an unknown shell or program, 1 for a failed write.
    if (argc != 4) {
        std::cerr << "usage: ravelin-completions bash|zsh|fish PROGRAM OUT\n";
        return 2;
    }
    const std::string_view shell = argv[1];
    for (const TProgram& program : programs) {
        if (program.Name != argv[2])
            continue;
        const std::string text = shell == "bash"   ? Bash(program)
                                 : shell == "zsh"  ? Zsh(program)
                                 : shell == "fish" ? Fish(program)
                                                   : std::string();
        // Only an unknown shell gives empty text, since every generator starts with a header;
        // break reaches the message below instead of writing an empty file.
        if (text.empty())
            break;
        std::ofstream out(argv[3], std::ios::trunc);
        out << text;
        out.close();
        // A failed open, write or close leaves the stream failed, so one check after close covers
        // them all.
        if (!out) {
            std::cerr << "ravelin-completions: cannot write " << argv[3] << '\n';
            return 1;
        }
        return 0;
    }
    std::cerr << "ravelin-completions: no " << shell << " completion for " << argv[2] << '\n';
    return 2;
}
