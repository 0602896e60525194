// Tapes, TR-DOS images and Hobeta files: their bytes read back, appending to files on disk, and the errors.
#include <gtest/gtest.h>

#include "assembler/trdos_image.h"
#include "memory_files.h"

namespace kavro::assembler::test {
namespace {

struct TapeBlock {
    int flag = -1;
    std::vector<std::uint8_t> data; // without flag and checksum
    bool checksumHolds = false;
};

std::vector<TapeBlock> tapeBlocks(const std::vector<std::uint8_t>& tap)
{
    std::vector<TapeBlock> blocks;
    std::size_t at = 0;
    while (at + 2 <= tap.size()) {
        // Each length is little-endian, so the bytes 0x13 0x00 give 19: a flag byte, 17 data bytes
        // and a checksum byte.
        const std::size_t length = tap[at] | (tap[at + 1] << 8);
        at += 2;
        // A length under 2 leaves no room for the flag and checksum, and a length past the end
        // means a cut-off block. Either way the walk stops with at short of the tape's size, which
        // the expectation after the loop reports.
        if (length < 2 || at + length > tap.size())
            break;
        TapeBlock block;
        block.flag = tap[at];
        // The data skips the first byte (the flag) and the last (the checksum). With length 19
        // that is the 17 bytes from at+1 up to, but not including, at+18.
        block.data.assign(tap.begin() + static_cast<std::ptrdiff_t>(at + 1),
                          tap.begin() + static_cast<std::ptrdiff_t>(at + length - 1));
        // XOR over the flag, the data and the checksum together is zero exactly when the checksum
        // byte equals the XOR of all the bytes before it.
        std::uint8_t x = 0;
        for (std::size_t i = at; i < at + length; ++i)
            x ^= tap[i];
        block.checksumHolds = x == 0;
        blocks.push_back(block);
        at += length;
    }
    // This is a non-fatal expectation, so the blocks read before a bad length are still returned
    // to the caller.
    EXPECT_EQ(at, tap.size()) << "the tape ends with a whole block";
    return blocks;
}

// Has no bounds check: the caller must keep from+length within bytes.
std::string text(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t length)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(from + length)};
}

// Little-endian 16-bit value; bytes.at throws on an index out of range instead of reading past the
// end.
int word(const std::vector<std::uint8_t>& bytes, std::size_t at) { return bytes.at(at) | (bytes.at(at + 1) << 8); }

// Turns written bytes back into the std::string form that assemble takes for files on disk.
std::string stringOf(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

TEST(Tape, ProgramWithItsBasicLoader)
{
    // raw is false, so no raw.bin is written and the only outputs are the files the source saves.
    // It puts 3 bytes at #6000 and a 2-byte jump at #6100.
    const Build build = assemble("  org #6000\n"
                                 "  db 1,2,3\n"
                                 "  org #6100\n"
                                 "start jr start\n"
                                 "  savetap \"game.tap\",start\n",
                                 {}, false);
    ASSERT_EQ(build.text(), "");
    EXPECT_EQ(build.result.summary, "kavroplus: 0 errors, 0 warnings; wrote game.tap");
    EXPECT_FALSE(build.written.count("main.sna")) << "a source that saves a tape gets no snapshot besides";
    const std::vector<TapeBlock> blocks = tapeBlocks(build.written.at("game.tap"));
    // A program tape holds two header/data pairs: first the BASIC loader, then the code.
    ASSERT_EQ(blocks.size(), 4u);
    for (const TapeBlock& block : blocks)
        EXPECT_TRUE(block.checksumHolds);

    // The program: header of type 0 that starts line 10, then the line itself.
    const std::vector<std::uint8_t>& programHeader = blocks[0].data;
    const std::vector<std::uint8_t>& program = blocks[1].data;
    EXPECT_EQ(blocks[0].flag, 0x00);
    ASSERT_EQ(programHeader.size(), 17u);
    EXPECT_EQ(programHeader[0], 0);
    EXPECT_EQ(text(programHeader, 1, 10), "game      ");
    EXPECT_EQ(word(programHeader, 11), static_cast<int>(program.size()));
    EXPECT_EQ(word(programHeader, 13), 10) << "starts itself at line 10";
    EXPECT_EQ(word(programHeader, 15), static_cast<int>(program.size())) << "no variables";
    EXPECT_EQ(blocks[1].flag, 0xFF);
    // 10 CLEAR 24575: LOAD ""CODE : RANDOMIZE USR 24832, numbers with their hidden five-byte form.
    const std::vector<std::uint8_t> line = {0x00, 0x0A, 32,   0x00, 0xFD, '2',  '4',  '5',  '7',  '5',  0x0E, 0x00,
                                            0x00, 0xFF, 0x5F, 0x00, ':',  0xEF, '"',  '"',  0xAF, ':',  0xF9, 0xC0,
                                            '2',  '4',  '8',  '3',  '2',  0x0E, 0x00, 0x00, 0x00, 0x61, 0x00, 0x0D};
    EXPECT_EQ(hexText(program), hexText(line));

    // The code: header of type 3 with address and length, then the bytes from the lowest to the highest written.
    const std::vector<std::uint8_t>& codeHeader = blocks[2].data;
    EXPECT_EQ(blocks[2].flag, 0x00);
    EXPECT_EQ(codeHeader[0], 3);
    EXPECT_EQ(text(codeHeader, 1, 10), "game      ");
    // The code spans #6000 up to #6101 inclusive: #6101 - #6000 + 1 = #102 bytes. The gap between
    // the db and #6100 is filled, as the zero after 01 02 03 shows.
    EXPECT_EQ(word(codeHeader, 11), 0x102);
    EXPECT_EQ(word(codeHeader, 13), 0x6000);
    EXPECT_EQ(word(codeHeader, 15), 32768);
    EXPECT_EQ(blocks[3].flag, 0xFF);
    ASSERT_EQ(blocks[3].data.size(), 0x102u);
    EXPECT_EQ(hexText({blocks[3].data.begin(), blocks[3].data.begin() + 4}), "01 02 03 00");
    // The last two bytes are the jump at #6100 to itself: opcode 18 with displacement FE, that is
    // -2.
    EXPECT_EQ(hexText({blocks[3].data.end() - 2, blocks[3].data.end()}), "18 FE");
}

TEST(Tape, CodeFilesOnAnEmptyTapeOrAfterATapeOnDisk)
{
    const std::string source = "  org #8000\n"
                               "  db \"abc\"\n"
                               "  org #9000\n"
                               "  dw #1234\n"
                               "  %s\n"
                               "  savetap \"t.tap\", CODE, \"first\", #8000, 3\n"
                               "  savetap \"t.tap\", code, \"second\", #9000, 2\n";
    // Replaces only the first "%s" with start. The files are taken by value and moved into
    // assemble.
    auto build = [&](const std::string& start, std::map<std::string, std::string> files) {
        std::string s = source;
        s.replace(s.find("%s"), 2, start);
        return assemble(s, std::move(files), false);
    };
    // EMPTYTAP throws away the "old bytes" already at t.tap, which would not read as a tape.
    const Build fresh = build("emptytap \"t.tap\"", {{"t.tap", "old bytes"}});
    ASSERT_EQ(fresh.text(), "");
    // Each CODE file adds two blocks, a header and its data, so two files give 4 blocks.
    const std::vector<TapeBlock> blocks = tapeBlocks(fresh.written.at("t.tap"));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(text(blocks[0].data, 1, 10), "first     ");
    EXPECT_EQ(word(blocks[0].data, 11), 3);
    EXPECT_EQ(word(blocks[0].data, 13), 0x8000);
    EXPECT_EQ(stringOf(blocks[1].data), "abc");
    EXPECT_EQ(text(blocks[2].data, 1, 10), "second    ");
    // dw stores #1234 low byte first.
    EXPECT_EQ(hexText(blocks[3].data), "34 12");

    // Without EMPTYTAP the blocks go after those of the tape on disk, or start a tape when there is none.
    const std::string onDisk = stringOf(fresh.written.at("t.tap"));
    // The existing two-file tape followed by the same two files again gives the disk bytes twice
    // over.
    const Build appended = build("", {{"t.tap", onDisk}});
    ASSERT_EQ(appended.text(), "");
    EXPECT_EQ(stringOf(appended.written.at("t.tap")), onDisk + onDisk);
    // With no t.tap given, the result matches the EMPTYTAP run byte for byte.
    const Build started = build("", {});
    EXPECT_EQ(stringOf(started.written.at("t.tap")), onDisk);
    EXPECT_EQ(build("", {{"t.tap", "not a tape"}}).text(),
              "main.asm(6): error: 't.tap' is not a tape file; EMPTYTAP starts a new one\n");

    // A complete tape after EMPTYTAP goes on the same tape, before any CODE file added later.
    const Build both = assemble("  org #8000\nstart jr start\n  emptytap \"b.tap\"\n  savetap \"b.tap\",start\n"
                                "  savetap \"b.tap\",code,\"extra\",#8000,2\n",
                                {}, false);
    ASSERT_EQ(both.text(), "");
    EXPECT_EQ(tapeBlocks(both.written.at("b.tap")).size(), 6u);
}

TEST(Trdos, FilesOnAnEmptyDiskReadBackByteForByte)
{
    // 300 bytes of #5A at #8000, then 7 text bytes at #C000.
    const Build build = assemble("  org #8000\n"
                                 "code  ds 300,#5A\n"
                                 "  org #C000\n"
                                 "data  db \"payload\"\n"
                                 "  emptytrd \"disk.trd\",\"MYDISK\"\n"
                                 "  savetrd \"disk.trd\",\"prog.C\",code,300\n"
                                 "  savetrd \"disk.trd\",\"data\",data,7\n",
                                 {}, false);
    ASSERT_EQ(build.text(), "");
    const std::vector<std::uint8_t>& bytes = build.written.at("disk.trd");
    // 80 tracks on two sides, 16 sectors of 256 bytes each: 160 × 16 × 256 = 655360.
    ASSERT_EQ(bytes.size(), 655360u);
    // Each entry pairs a name for the failure message with the value read from the image and the
    // value wanted. Checking them all in one loop reports every mismatch by name rather than
    // stopping at the first.
    const struct {
        const char* field;
        int actual;
        int expected;
    } fields[] = {
        {"files", bytes[0x8E4], 2},
        {"first free sector", bytes[0x8E1], 3}, // 2 sectors of prog, 1 of data from track 1 sector 0
        {"first free track", bytes[0x8E2], 1},
        {"disk type: 80 tracks, two sides", bytes[0x8E3], 0x16},
        {"free sectors", word(bytes, 0x8E5), 2544 - 3},
        {"TR-DOS mark", bytes[0x8E7], 0x10},
        {"deleted files", bytes[0x8F4], 0},
        {"prog: type", bytes[8], 'C'},
        {"prog: start", word(bytes, 9), 0x8000},
        {"prog: length", word(bytes, 11), 300},
        {"prog: sectors", bytes[13], 2},
        {"prog: first sector", bytes[14], 0},
        {"prog: first track", bytes[15], 1},
        {"data: start", word(bytes, 16 + 9), 0xC000},
        {"data: first sector", bytes[16 + 14], 2},
        {"end of the catalogue", bytes[32], 0},
    };
    // Catalogue entries are 16 bytes each from offset 0. prog's 300 bytes need 2 sectors (sectors
    // 0 and 1 of track 1), data's 7 bytes take sector 2, and the first free one is sector 3.
    for (const auto& f : fields)
        EXPECT_EQ(f.actual, f.expected) << f.field;
    EXPECT_EQ(text(bytes, 0, 8), "prog    ");
    EXPECT_EQ(text(bytes, 0x8F5, 8), "MYDISK  ");
    // Track 1 begins at 16 × 256 bytes; sector 2 lies a further 2 × 256 in.
    EXPECT_EQ(text(bytes, 16 * 256 + 2 * 256, 7), "payload") << "track 1, sector 2";

    std::string error;
    // read fills error and returns nothing when the bytes do not parse as an image.
    std::optional<TrdosImage> image = TrdosImage::read(bytes, error);
    ASSERT_TRUE(image) << error;
    std::string nameError;
    const std::optional<TrdosFile> prog = image->findFile(*parseTrdosName("prog.C", nameError));
    ASSERT_TRUE(prog);
    EXPECT_EQ(prog->data, std::vector<std::uint8_t>(300, 0x5A));

    // INCTRD takes the files back out of the image, whole or in part.
    const Build back = assemble("  org #8000\n  inctrd \"disk.trd\",\"data.C\"\n  inctrd \"disk.trd\",\"prog\",298\n"
                                "  inctrd \"disk.trd\",\"data\",1,3\n",
                                {{"disk.trd", stringOf(bytes)}});
    ASSERT_EQ(back.text(), "");
    EXPECT_EQ(stringOf(back.bytes), "payloadZZayl");
}

TEST(Trdos, SavingAgainReplacesTheFileOfTheSameName)
{
    // Both %d take the same length: one for the DS and one for the SAVETRD.
    const std::string source = "  org #8000\n  ds %d,1\n  savetrd \"disk.trd\",\"prog.C\",#8000,%d\n";
    auto build = [&](int length, std::map<std::string, std::string> files) {
        char s[200];
        // The formatted source must fit the 200-byte buffer, which these short lengths do.
        std::snprintf(s, sizeof s, source.c_str(), length, length);
        return assemble(s, std::move(files), false);
    };
    // Without EMPTYTRD the file goes on a new disk, or on the disk there is; a rebuild replaces it.
    const Build first = build(600, {});
    ASSERT_EQ(first.text(), "");
    const Build again = build(200, {{"disk.trd", stringOf(first.written.at("disk.trd"))}});
    ASSERT_EQ(again.text(), "");
    const std::vector<std::uint8_t>& bytes = again.written.at("disk.trd");
    EXPECT_EQ(bytes[0x8E4], 1) << "one file";
    // The 200-byte copy needs 1 sector. The 3 sectors of the 600-byte copy are all free again,
    // since that copy was the only and last file.
    EXPECT_EQ(word(bytes, 0x8E5), 2544 - 1) << "the room of the longer copy is given back";
    EXPECT_EQ(word(bytes, 11), 200);

    // A file that is not the last one is marked deleted, and the new copy goes after the others.
    const Build two = assemble("  org #8000\n  ds 10,1\n  emptytrd \"d.trd\"\n  savetrd \"d.trd\",\"a\",#8000,10\n"
                               "  savetrd \"d.trd\",\"b\",#8000,10\n  savetrd \"d.trd\",\"a\",#8000,5\n",
                               {}, false);
    ASSERT_EQ(two.text(), "");
    const std::vector<std::uint8_t>& d = two.written.at("d.trd");
    EXPECT_EQ(d[0x8E4], 3);
    EXPECT_EQ(d[0x8F4], 1) << "deleted files";
    EXPECT_EQ(d[0], 0x01) << "the first entry is deleted";
    // The new "a" is the third entry, at offset 32, with its length at 32 + 11.
    EXPECT_EQ(word(d, 32 + 11), 5);
}

TEST(Hobeta, HeaderChecksumAndDataReadBack)
{
    const Build build =
        assemble("  org #6000\nstart ds 257,#E7\n  savehob \"prog.$C\",\"prog.C\",start,257\n", {}, false);
    ASSERT_EQ(build.text(), "");
    const std::vector<std::uint8_t>& bytes = build.written.at("prog.$C");
    // 257 bytes round up to two 256-byte sectors, after the 17-byte header.
    ASSERT_EQ(bytes.size(), 17u + 512u) << "the data in whole sectors";
    EXPECT_EQ(text(bytes, 0, 9), "prog    C");
    EXPECT_EQ(word(bytes, 9), 0x6000);
    EXPECT_EQ(word(bytes, 11), 257);
    // The sector count, 2, sits in the high byte of this word.
    EXPECT_EQ(word(bytes, 13), 0x0200) << "two sectors";
    // The sum runs over the first 15 header bytes. The formula's result is then cut to 16 bits to
    // compare with the stored word.
    unsigned sum = 0;
    for (int i = 0; i < 15; ++i)
        sum += bytes[i];
    EXPECT_EQ(word(bytes, 15), static_cast<int>((sum * 257 + 105) & 0xFFFF));

    const Build back =
        assemble("  org #8000\n  inchob \"prog.$C\"\n  inchob \"prog.$C\",256,1\n", {{"prog.$C", stringOf(bytes)}});
    ASSERT_EQ(back.text(), "");
    EXPECT_EQ(back.bytes, std::vector<std::uint8_t>(258, 0xE7));

    std::string damaged = stringOf(bytes);
    // Changing a name byte makes the stored header checksum disagree.
    damaged[3] = 'X';
    EXPECT_EQ(assemble("  inchob \"p.$C\"\n", {{"p.$C", damaged}}).text(),
              "main.asm(1): error: 'p.$C' is not a Hobeta file: the checksum of its Hobeta header does not match\n");
}

TEST(Media, Errors)
{
    // An empty image with label "x" serves as disk.trd; bad.trd holds only the 3 bytes "abc".
    const std::string disk = stringOf(TrdosImage::empty("x").bytes());
    const struct {
        const char* source;
        const char* diagnostics;
    } cases[] = {
        {"  org #5D00\nstart nop\n  savetap \"a.tap\",start\n",
         "main.asm(3): error: the program's bytes start at #5D00, but the BASIC loader of a tape needs them at #5E00 "
         "or above (SAVETAP \"a.tap\",CODE,\"name\",address,length saves a part)\n"},
        {"  savetap \"a.tap\",#8000\n", "main.asm(1): error: SAVETAP has no bytes of the program to save\n"},
        {"  org #8000\n  nop\n  savetap \"a.tap\",#10000\n",
         "main.asm(3): error: start address 65536 is out of range 0..#FFFF\n"},
        {"  savetap \"a.tap\",basic,\"x\",10\n", "main.asm(1): error: SAVETAP saves CODE files, not 'basic'\n"},
        {"  savetap \"a.tap\",code,\"elevenchars\",#8000,1\n",
         "main.asm(1): error: the tape file name 'elevenchars' is longer than 10 characters\n"},
        {"  savetap \"a.tap\",code,\"x\",#8000\n",
         "main.asm(1): error: SAVETAP CODE needs a length after the address\n"},
        {"  savetap \"a.tap\",code,\"x\",#FFFF,2\n", "main.asm(1): error: length 2 from #FFFF is not 1..1\n"},
        {"  savetap \"a.tap\",code,\"x\",#8000,0\n", "main.asm(1): error: length 0 from #8000 is not 1..32768\n"},
        {"  emptytrd \"d.trd\",\"ninechars\"\n",
         "main.asm(1): error: the disk label 'ninechars' is longer than 8 characters\n"},
        {"  savetrd \"d.trd\",\"toolongname.C\",#8000,1\n",
         "main.asm(1): error: the TR-DOS file name 'toolongname.C' must have 1 to 8 characters before its type\n"},
        {"  savetrd \"d.trd\",\"name.cod\",#8000,1\n",
         "main.asm(1): error: the type of TR-DOS file 'name.cod' must be one letter, as in \"name.C\"\n"},
        {"  savetrd \"d.trd\",\"a\",#8000\n", "main.asm(1): error: SAVETRD needs a length after the address\n"},
        {"  savetrd \"bad.trd\",\"a\",#8000,1\n",
         "main.asm(1): error: 'bad.trd' is not a TR-DOS image: it has 3 bytes, not the 655360 of a TR-DOS disk of 80 "
         "tracks on two sides\n"},
        {"  org 0\n  ds #FF00\n  emptytrd \"d.trd\"\n  savetrd \"d.trd\",\"a\",0,#FF01\n",
         "main.asm(4): error: cannot add the file to 'd.trd': a TR-DOS file holds at most 65280 bytes\n"},
        {"  savehob \"a.$C\",\"a\",0,65281\n", "main.asm(1): error: a TR-DOS file holds at most 65280 bytes\n"},
        {"  inctrd \"none.trd\",\"a\"\n", "main.asm(1): error: cannot read 'none.trd'\n"},
        {"  inctrd \"disk.trd\",\"absent.C\"\n", "main.asm(1): error: 'disk.trd' holds no file 'absent.C'\n"},
        {"  inctrd \"bad.trd\",\"a\"\n",
         "main.asm(1): error: 'bad.trd' is not a TR-DOS image: it has 3 bytes, not the 655360 of a TR-DOS disk of 80 "
         "tracks on two sides\n"},
        {"  inchob \"bad.trd\"\n",
         "main.asm(1): error: 'bad.trd' is not a Hobeta file: it is shorter than the 17 bytes of a Hobeta header\n"},
    };
    // Every case must fail and write no file at all.
    for (const auto& c : cases) {
        const Build build = assemble(c.source, {{"bad.trd", "abc"}, {"disk.trd", disk}}, false);
        EXPECT_EQ(build.text(), c.diagnostics) << c.source;
        EXPECT_TRUE(build.written.empty()) << c.source;
    }

    // A disk whose catalogue or room runs out.
    std::string full = "  org #8000\n  ds 256,1\n  emptytrd \"d.trd\"\n";
    for (int i = 0; i < 129; ++i)
        full += "  savetrd \"d.trd\",\"f" + std::to_string(i) + "\",#8000,1\n";
    EXPECT_EQ(assemble(full, {}, false).text(),
              "main.asm(132): error: cannot add the file to 'd.trd': the catalogue of the disk is full (128 files)\n");
    std::string roomy = "  org 0\n  ds #FF00\n  emptytrd \"d.trd\"\n";
    for (int i = 0; i < 10; ++i)
        roomy += "  savetrd \"d.trd\",\"f" + std::to_string(i) + "\",0,#FF00\n";
    EXPECT_EQ(
        assemble(roomy, {}, false).text(),
        "main.asm(13): error: cannot add the file to 'd.trd': the disk has room for 63744 more bytes, not 65280\n");
}

} // namespace
} // namespace kavro::assembler::test
