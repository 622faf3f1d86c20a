// ravelin-man-pages: what help2man cannot do for Ravelin's manual pages.
//
//   ravelin-man-pages sections README.md OUT.h2m "### Problems=PROBLEMS" ...
//
// writes the README's reference sections as sections of a page, in
// help2man's include form, so that the page and the README cannot drift
// apart: the README's tables are held to the code by its tests, and the page
// is made from them.
//
//   ravelin-man-pages finish IN.1 OUT.1
//
// makes help2man's page whole: --help's "Exit status:" paragraph, which
// help2man can only make a subsection of the options, becomes the EXIT
// STATUS section that follows them, and text lines longer than 80 bytes are
// broken at spaces, as manual-page linters ask.

#include "packaging/Markdown.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ravelin;

// A character of the README's UTF-8 as roff writes it: \[uXXXX].
std::string Unicode(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    std::uint32_t code = first & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
        code = (code << 6) | (byte(at + i) & 0x3F);
    at += length - 1;
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\[u%04X]", static_cast<unsigned>(code));
    return hex;
}

// Inline Markdown as roff: `code` and **strong** in bold (a dash in code is
// the minus an option is typed with), [text](link) as its text, "\|" as a
// bar; roff's own backslash escaped.
std::string Inline(std::string_view text)
{
    std::string roff;
    bool code = false;
    bool strong = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '`') {
            code = !code;
            roff += code ? "\\fB" : "\\fR";
        } else if (!code && text.substr(at, 2) == "**") {
            strong = !strong;
            roff += strong ? "\\fB" : "\\fR";
            ++at;
        } else if (!code && c == '[' && text.find("](", at) != std::string_view::npos) {
            const auto close = text.find("](", at);
            const auto end = text.find(')', close);
            roff += Inline(text.substr(at + 1, close - at - 1));
            at = end;
        } else if (c == '\\' && at + 1 < text.size() && text[at + 1] == '|') {
            roff += '|';
            ++at;
        } else if (c == '\\') {
            roff += "\\e";
        } else if (c == '-' && code) {
            roff += "\\-";
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            roff += Unicode(text, at);
        } else {
            roff += c;
        }
    }
    return roff;
}

// Text as input lines of at most about 72 bytes, broken at spaces; a line
// that would start with a control character is kept from being one.
std::string Filled(const std::string& text)
{
    std::string out;
    std::string line;
    std::istringstream words(text);
    std::string word;
    const auto put = [&] {
        if (line.starts_with('.') || line.starts_with('\''))
            out += "\\&";
        out += line + "\n";
        line.clear();
    };
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > 72)
            put();
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        put();
    return out;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\\(dq") : std::string(1, c);
    return quoted + "\"";
}

// A table as tagged paragraphs: a row's first cell is its tag, the other
// cells follow it, each after its column's heading when there are several.
// A first column left empty in a row continues the row above: it names a
// group, which becomes a subsection, and the second cell is the tag.
std::string Table(const std::vector<TMarkdownRow>& rows)
{
    const TMarkdownRow& heading = rows.front();
    bool grouped = false;
    for (std::size_t i = 2; i < rows.size(); ++i)
        grouped = grouped || (!rows[i].empty() && rows[i][0].empty());
    std::string roff;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        const TMarkdownRow& row = rows[i];
        std::size_t tag = 0;
        if (grouped) {
            if (!row[0].empty())
                roff += ".SS " + Quoted(Inline(row[0])) + "\n";
            tag = 1;
        }
        if (row.size() <= tag)
            continue;
        roff += ".TP\n" + Filled(Inline(row[tag]));
        const bool labelled = row.size() - tag > 2;
        bool first = true;
        for (std::size_t cell = tag + 1; cell < row.size(); ++cell) {
            if (row[cell].empty())
                continue;
            if (!first)
                roff += ".br\n";
            first = false;
            const std::string label =
                labelled && cell < heading.size() ? "\\fI" + Inline(heading[cell]) + ":\\fR " : "";
            roff += Filled(label + Inline(row[cell]));
        }
    }
    return roff;
}

// A README section's paragraphs, code blocks and tables as roff.
std::string Section(std::string_view markdown)
{
    std::vector<std::string> lines;
    std::istringstream in{std::string(markdown)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    std::string roff;
    std::size_t at = 0;
    while (at < lines.size()) {
        if (lines[at].empty()) {
            ++at;
        } else if (lines[at].starts_with("```")) {
            // Each line of an example on its own, indented; long ones wrap.
            roff += (roff.empty() ? "" : ".PP\n") + std::string(".RS 4\n");
            for (++at; at < lines.size() && !lines[at].starts_with("```"); ++at)
                roff += Filled(Inline("`" + lines[at] + "`")) + ".br\n";
            roff += ".RE\n";
            ++at;
        } else if (lines[at].starts_with('|')) {
            std::vector<TMarkdownRow> rows;
            for (; at < lines.size() && lines[at].starts_with('|'); ++at)
                rows.push_back(MarkdownCells(lines[at]));
            roff += Table(rows);
        } else {
            std::string paragraph;
            for (; at < lines.size() && !lines[at].empty() && !lines[at].starts_with('|') &&
                   !lines[at].starts_with("```");
                 ++at)
                paragraph += (paragraph.empty() ? "" : " ") + lines[at];
            roff += (roff.empty() ? "" : ".PP\n") + Filled(Inline(paragraph));
        }
    }
    return roff;
}

// The lines of a help2man page, its exit-status subsection a section and
// long text lines broken.
std::string Finished(const std::string& page)
{
    std::string out;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line == ".SS \"Exit status:\"")
            out += ".SH \"EXIT STATUS\"\n";
        else if (line.size() > 80 && !line.starts_with('.') && !line.starts_with('\''))
            out += Filled(line);
        else
            out += line + "\n";
    }
    return out;
}

bool Read(const char* name, std::string& text)
{
    std::ifstream in(name);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    if (!in)
        std::cerr << "ravelin-man-pages: cannot read " << name << "\n";
    return static_cast<bool>(in);
}

int Write(const char* name, const std::string& text)
{
    std::ofstream out(name);
    out << text;
    out.close();
    if (out)
        return 0;
    std::cerr << "ravelin-man-pages: cannot write " << name << "\n";
    return 1;
}

// "sections README OUT HEADING=SECTION..."
int WriteSections(int argc, char** argv)
{
    std::string readme;
    if (!Read(argv[2], readme))
        return 1;
    std::string include = "Sections of the README, made by ravelin-man-pages.\n";
    for (int i = 4; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto equals = argument.find('=');
        const auto markdown = MarkdownSection(readme, argument.substr(0, equals));
        if (equals == std::string_view::npos || !markdown) {
            std::cerr << "ravelin-man-pages: no section " << argument << " in " << argv[2] << "\n";
            return 1;
        }
        include += "\n[" + std::string(argument.substr(equals + 1)) + "]\n" + Section(*markdown);
    }
    return Write(argv[3], include);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "sections" && argc >= 5)
        return WriteSections(argc, argv);
    std::string page;
    if (mode == "finish" && argc == 4)
        return Read(argv[2], page) ? Write(argv[3], Finished(page)) : 1;
    std::cerr << "Usage: ravelin-man-pages sections README OUTPUT HEADING=SECTION...\n"
                 "  or:  ravelin-man-pages finish PAGE OUTPUT\n";
    return 2;
}
