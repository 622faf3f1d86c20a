// ravelin-file-types: the desktop's file types made from the recordings'
// endings (stream/RecordingFiles.h), so that what the file manager opens
// with the window is what a directory walk takes and Ctrl+O offers.
//
//   ravelin-file-types mime IN.xml OUT.xml
//
// copies the shared-mime-info description, putting in place of each line
// "<!-- globs: stream -->" or "<!-- globs: archive -->" one glob line for
// every ending of that form, indented as the placeholder is.

#include "stream/RecordingFiles.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace ravelin;

// The globs of one form's endings, each on a line of its own.
std::string Globs(TRecordingForm form, std::string_view indent)
{
    std::string lines;
    for (const TRecordingEnding& ending : RecordingEndings)
        if (ending.Form == form)
            lines +=
                std::string(indent) + "<glob pattern=\"*" + std::string(ending.Ending) + "\"/>\n";
    return lines;
}

int Mime(const char* inName, const char* outName)
{
    std::ifstream in(inName);
    if (!in) {
        std::cerr << "ravelin-file-types: cannot read " << inName << '\n';
        return 1;
    }
    std::ostringstream text;
    std::string line;
    int placed = 0;
    while (std::getline(in, line)) {
        const auto at = line.find("<!-- globs: ");
        if (at == std::string::npos) {
            text << line << '\n';
            continue;
        }
        const std::string_view indent(line.data(), at);
        const bool archive = line.find("archive", at) != std::string::npos;
        text << Globs(archive ? TRecordingForm::Archive : TRecordingForm::Stream, indent);
        ++placed;
    }
    if (placed == 0) {
        std::cerr << "ravelin-file-types: " << inName << " has no place for the globs\n";
        return 1;
    }
    std::ofstream out(outName, std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "ravelin-file-types: cannot write " << outName << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "mime")
        return Mime(argv[2], argv[3]);
    std::cerr << "usage: ravelin-file-types mime IN.xml OUT.xml\n";
    return 2;
}
