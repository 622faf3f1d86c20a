// ravelin-releases: the AppStream data's <releases>, made at build time
// from NEWS, which is kept in the form of a Debian changelog, so that a
// software centre shows what the changelog says.
//
//   ravelin-releases NEWS IN.xml OUT.xml
//
// copies the AppStream data, putting in place of the line "<!-- releases -->"
// one <release> for every entry of NEWS, newest first: its version, the day
// of its trailer line (" -- WHO <MAIL>  Thu, 17 Dec 2026 14:30:00 +0000") and
// its items ("  * ...", continued on lines indented further) as a list.

#include <array>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One NEWS entry, filled in by ReadNews in the order its lines come.
struct TRelease {
    std::string Version;
    std::string Date; // 2026-12-17
    std::vector<std::string> Items;
};

// Only "&", "<" and ">" are replaced; quotes pass through unchanged.
std::string Escaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// "Thu, 17 Dec 2026 14:30:00 +0000" as "2026-12-17"; empty when it is not
// such a date.
std::string IsoDate(std::string_view date)
{
    constexpr std::array<std::string_view, 12> Months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::istringstream in{std::string(date)};
    std::string weekday, day, month, year;
    in >> weekday >> day >> month >> year;
    for (std::size_t i = 0; i < Months.size(); ++i)
        if (Months[i] == month && !day.empty() && day.size() <= 2 && year.size() == 4) {
            std::string iso = year;
            // Index 0 to 8 stands for months 1 to 9, which need a leading zero.
            iso += i < 9 ? "-0" : "-";
            iso += std::to_string(i + 1);
            iso += day.size() == 1 ? "-0" : "-";
            iso += day;
            return iso;
        }
    return {};
}

// Entries are kept in the order NEWS holds them, so a changelog written newest first gives
// releases newest first. Lines before the first entry's header are skipped.
std::vector<TRelease> ReadNews(std::istream& in)
{
    std::vector<TRelease> releases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("ravelin (")) {
            const auto close = line.find(')');
            // The version is what lies between "ravelin (", nine bytes long, and the first ")".
            releases.push_back({line.substr(9, close - 9), {}, {}});
        } else if (releases.empty()) {
            continue;
        } else if (line.starts_with("  * ")) {
            releases.back().Items.push_back(line.substr(4));
        } else if (line.starts_with("    ") && !releases.back().Items.empty()) {
            releases.back().Items.back() += " " + line.substr(line.find_first_not_of(' '));
        } else if (line.starts_with(" -- ")) {
            // The date follows the two spaces after the closing ">" of the mail address. Without
            // them the date stays empty, and main then rejects the entry.
            const auto at = line.find(">  ");
            releases.back().Date = at == std::string::npos ? "" : IsoDate(line.substr(at + 3));
        }
    }
    return releases;
}

// `indent` is whatever came before the marker on its line. It goes in front of every line written,
// ahead of each line's own nesting, so the list lines up with the file around it.
std::string ReleasesXml(const std::vector<TRelease>& releases, std::string_view indent)
{
    const std::string in(indent);
    std::string xml = in + "<releases>\n";
    for (const TRelease& release : releases) {
        for (const std::string& line :
             {"  <release version=\"" + Escaped(release.Version) + "\" date=\"" + release.Date +
                  "\">",
              std::string("    <description>"), std::string("      <ul>")}) {
            xml += in;
            xml += line;
            xml += '\n';
        }
        for (const std::string& item : release.Items) {
            xml += in;
            xml += "        <li>";
            xml += Escaped(item);
            xml += "</li>\n";
        }
        for (const char* line : {"      </ul>", "    </description>", "  </release>"}) {
            xml += in;
            xml += line;
            xml += '\n';
        }
    }
    return xml + in + "</releases>\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: ravelin-releases NEWS IN.xml OUT.xml\n";
        return 2;
    }
    // A NEWS that cannot be opened yields no entries and is reported as holding none.
    std::ifstream news(argv[1]);
    const std::vector<TRelease> releases = ReadNews(news);
    // Each entry is checked first, so a dateless entry is named even when others are fine.
    for (const TRelease& release : releases)
        if (release.Date.empty() || release.Items.empty()) {
            std::cerr << "ravelin-releases: " << argv[1] << ": the entry for " << release.Version
                      << " has no date or no items\n";
            return 1;
        }
    if (releases.empty()) {
        std::cerr << "ravelin-releases: " << argv[1] << " holds no entry\n";
        return 1;
    }
    std::ifstream in(argv[2]);
    std::ostringstream text;
    std::string line;
    bool placed = false;
    while (std::getline(in, line)) {
        // The whole marker line is replaced, text after the marker included, and each marker line
        // gets the full list.
        if (const auto at = line.find("<!-- releases -->"); at != std::string::npos) {
            text << ReleasesXml(releases, std::string_view(line).substr(0, at));
            placed = true;
        } else {
            text << line << '\n';
        }
    }
    // An input that cannot be opened also ends up here, since no line was read.
    if (!placed) {
        std::cerr << "ravelin-releases: " << argv[2] << " has no place for the releases\n";
        return 1;
    }
    // The output is opened only after every check has passed, so a failure leaves an existing
    // OUT.xml as it was.
    std::ofstream out(argv[3], std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "ravelin-releases: cannot write " << argv[3] << '\n';
        return 1;
    }
    return 0;
}
