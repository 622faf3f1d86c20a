/*
 * Finds a heading as a whole line of the README and hands back either the table rows under it or
 * the text up to the next heading. FindLine places the heading, NextLine moves a cursor through
 * the text one line at a time, and MarkdownCells cuts each table line at its unescaped bars.
 * MarkdownSection returns a view into the text it is given, so that text must outlive the view.
 */
#include "Markdown.h"

namespace ravelin {
namespace {

// Only spaces are cut, not tabs; a cell of nothing but spaces becomes empty, and "  a b " becomes
// "a b".
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The line that starts at `at`, without its line break; `at` moves past it.
std::string_view NextLine(std::string_view text, std::size_t& at)
{
    // A last line without a line break runs to the end of the text, and `at` then equals the
    // text's size, which ends the callers' loops.
    const auto end = text.find('\n', at);
    const std::string_view line =
        text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    return line;
}

// Where the line `line` starts in text, or npos.
std::size_t FindLine(std::string_view text, std::string_view line)
{
    // A match inside a longer line does not count: "### Problems" also occurs inside "####
    // Problems", so the search goes on from the next byte until the match has a line start before
    // it and a line end after it.
    for (std::size_t at = text.find(line); at != std::string_view::npos;
         at = text.find(line, at + 1)) {
        const std::size_t end = at + line.size();
        if ((at == 0 || text[at - 1] == '\n') && (end == text.size() || text[end] == '\n'))
            return at;
    }
    return std::string_view::npos;
}

} // namespace

// Cutting starts after the first byte, the opening bar, and text after the last unescaped bar is
// dropped. For "| a | b \| c |" the bars at 4 and 13 end the cells "a" and "b \| c", and the
// escaped bar at 9 is passed over.
TMarkdownRow MarkdownCells(std::string_view line)
{
    TMarkdownRow cells;
    std::size_t start = 1;
    for (std::size_t bar = line.find('|', start); bar != std::string_view::npos;
         bar = line.find('|', bar + 1)) {
        // A bar after a backslash belongs to the cell, and the backslash stays in it.
        if (line[bar - 1] == '\\')
            continue;
        cells.emplace_back(Trimmed(line.substr(start, bar - start)));
        start = bar + 1;
    }
    return cells;
}

std::optional<std::vector<TMarkdownRow>> MarkdownTable(std::string_view text,
                                                       std::string_view heading)
{
    std::size_t at = FindLine(text, heading);
    if (at == std::string_view::npos)
        return std::nullopt;
    // The heading and the rule under it are stepped over without being checked.
    NextLine(text, at); // the heading
    NextLine(text, at); // the rule
    std::vector<TMarkdownRow> rows;
    // The first line that does not start with a bar ends the table, and so does a blank line.
    while (at < text.size()) {
        const std::string_view line = NextLine(text, at);
        if (!line.starts_with('|'))
            break;
        rows.push_back(MarkdownCells(line));
    }
    return rows;
}

std::optional<std::string_view> MarkdownSection(std::string_view text, std::string_view heading)
{
    std::size_t at = FindLine(text, heading);
    if (at == std::string_view::npos)
        return std::nullopt;
    // The section starts on the line after its heading.
    NextLine(text, at);
    const std::size_t start = at;
    bool inCode = false;
    while (at < text.size()) {
        const std::size_t lineStart = at;
        const std::string_view line = NextLine(text, at);
        // A fence switches code on and off, so a "#" line inside an example does not end the
        // section.
        if (line.starts_with("```"))
            inCode = !inCode;
        // A heading of any level ends the section, a deeper subsection included, and the section
        // stops before that heading's line.
        if (!inCode && line.starts_with('#'))
            return text.substr(start, lineStart - start);
    }
    // With no heading after it, the section runs to the end of the text.
    return text.substr(start);
}

} // namespace ravelin
