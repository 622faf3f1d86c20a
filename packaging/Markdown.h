#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// The few Markdown forms the README's reference sections are written in, so
// that the manual page takes its tables from the README, and the tests hold
// the README's tables to the code, by one reading.

using TMarkdownRow = std::vector<std::string>;

// The cells of a table line, "| a | b \| c |": trimmed, "\|" kept as a bar
// inside a cell and left as written.
TMarkdownRow MarkdownCells(std::string_view line);

// The rows of the table whose heading line is `heading` (the line itself,
// "| problem | where | ..."), each cut into its cells; the heading and the
// rule under it are left out. None when there is no such table.
std::optional<std::vector<TMarkdownRow>> MarkdownTable(std::string_view text,
                                                       std::string_view heading);

// What follows the heading line `heading` ("### Problems") up to the next
// heading of any level; none when there is no such heading.
std::optional<std::string_view> MarkdownSection(std::string_view text, std::string_view heading);

} // namespace ravelin
