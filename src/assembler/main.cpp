// The command line of the assembler: kavroplus [options] FILE.
#include <cstdio>
#include <string>
#include <string_view>

#include "assembler.h"
#include "kavro_version.h"

namespace {

// Writes the usage text to standard output in one call; it is printed for --help or -h and the run
// then ends with status 0.
void printHelp()
{
    std::fputs("Usage: kavroplus [options] FILE\n"
               "Assembles the Z80 source FILE (a path relative to the current folder).\n"
               "\n"
               "Diagnostics go to standard output as NAME(LINE): error: MESSAGE, followed by a summary line.\n"
               "Without DEVICE, SAVESNA, SAVEBIN or OUTPUT in the source, a 48K snapshot NAME.sna is written.\n"
               "Nothing is written when the source has errors.\n"
               "\n"
               "Options:\n"
               "  --raw=FILE   also write the bytes from the lowest to the highest address used\n"
               "  --lst=FILE   also write a listing: each source line with its number, address, bytes\n"
               "               (hex) and T-states (N, or N/M for a condition that holds / fails)\n"
               "  --help       show this text\n"
               "  --version    show the version\n"
               "\n"
               "Exit status: 0 without errors, 1 with errors, 2 when FILE cannot be read.\n",
               stdout);
}

} // namespace

// Reads the arguments from left to right, so the first --help or --version ends the run before any
// later argument is checked. A repeated --raw= or --lst= replaces the value given earlier. Every
// usage error prints one line and exits with 2.
int main(int argc, char** argv)
{
    kavro::assembler::AssemblerOptions options;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("kavroplus %.*s\n", static_cast<int>(kavro::kVersion.size()), kavro::kVersion.data());
            return 0;
        }
        // "--raw=" with nothing after the sign is not taken here, so it falls through to the
        // unknown-option error below.
        if (arg.substr(0, 6) == "--raw=" && arg.size() > 6) {
            options.rawOutput = std::string(arg.substr(6));
            continue;
        }
        if (arg.substr(0, 6) == "--lst=" && arg.size() > 6) {
            options.listing = std::string(arg.substr(6));
            continue;
        }
        // A lone "-" is one character long, so it is taken as the file name and not as an option.
        if (arg.size() > 1 && arg[0] == '-') {
            std::printf("kavroplus: error: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
        if (!file.empty()) {
            std::printf("kavroplus: error: one source file only (see --help)\n");
            return 2;
        }
        file = std::string(arg);
    }
    if (file.empty()) {
        std::printf("kavroplus: error: no source file given (see --help)\n");
        return 2;
    }
    kavro::assembler::DiskFiles disk;
    kavro::assembler::Assembler assembler(disk, options);
    const kavro::assembler::Assembly result = assembler.run(file);
    // The diagnostics and then the summary are gathered into one string, each followed by LF, and
    // written with a single fwrite.
    std::string out;
    for (const std::string& line : result.lines) {
        out += line;
        out += '\n';
    }
    out += result.summary;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The exit code is the numeric value of the result's status.
    return static_cast<int>(result.status);
}
