// Tests of the RTF export: golden output for a highlighted document and for plain words.
#include <gtest/gtest.h>

#include "app/core/rtf_writer.h"
#include "document/syntax/syntax_profile.h"
#include "document/test_host.h"
#include "z80/z80_keywords.h"

namespace kavro::app {

namespace {

// Gathers every line of the host's store in order and hands them, with the host's highlight runs,
// to writeRtf at Courier New 10 points; the expected \fs20 is that size in half-points.
std::string exportRtf(document::TestHost& host)
{
    std::vector<std::string> lines;
    for (int i = 0; i < host.lines()->lineCount(); ++i)
        lines.emplace_back(host.lines()->line(i));
    return writeRtf(lines, documentRuns(host), "Courier New", 10, classicSystemColor);
}

} // namespace

// In the expected output each colour in use gets one \colortbl entry after the empty first one,
// and \cfN selects entry N. Braces in the text are escaped as \{, the tab becomes \tab, and a byte
// above 127 becomes a \' hex escape under code page 1251.
TEST(RtfExport, KeywordsAreColouredAndPlainWordsLeftAlone)
{
    z80::Z80Keywords keywords;
    document::TestHost host;
    z80::applyZ80Profile(*host.syntaxProfile(), keywords);
    document::loadText(host, "\tld a,1 ; x{\r\nlabel: \"\xC0\"\r\n");
    EXPECT_EQ(exportRtf(host),
              "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Courier New;}}\r\n"
              "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red128\\green0\\blue0;"
              "\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
              "\\pard\\plain\\f0\\fs20\\cf1 \\tab {\\cf2\\b ld} {\\cf3\\b a},{\\cf4 1} {\\cf5 ;} {\\cf5 x\\{}\\par\r\n"
              "label: {\\cf3\\i\\ul \"\\'c0\"}\\par\r\n}\r\n");
}

TEST(RtfExport, PlainWordsAreBlackRegularText)
{
    document::TestHost host;
    // With no flags every token is a word or a symbol, so only black is in the colour table and no
    // run needs a group of its own.
    host.syntaxProfile()->flags = 0; // no comments, strings or numbers: only words and symbols
    document::loadText(host, "just some words\r\nmore words\r\n");
    EXPECT_EQ(exportRtf(host),
              "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Courier New;}}\r\n"
              "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
              "\\pard\\plain\\f0\\fs20\\cf1 just some words\\par\r\nmore words\\par\r\n}\r\n");
}

} // namespace kavro::app
