// Writes the tape loader snapshot to the file named by its one argument; the build puts it beside the
// default emulator, which starts it with a tape in when the ROM is not one the emulator can auto-load with.
#include <cstdio>
#include <fstream>

#include "tape_loader.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_tape_loader FILE\n");
        return 2;
    }
    const std::vector<std::uint8_t> sna = kavro::assembler::tapeLoaderSnapshot();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sna.data()), static_cast<std::streamsize>(sna.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "write_tape_loader: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
