// A generator of realistic Z80 assembly source for benchmarks.
#pragma once

#include <string>

// Lines of Z80 source (labels, instructions with operands, data, comments), CR LF after each line.
// Every sectionEvery lines a routine is wrapped in section markers ("{<+}" ... "{>>}"), some nested;
// 0 makes none. The same arguments always give the same text.
std::string generateZ80Source(int lineCount, int sectionEvery = 0);

// Plain lines without markers, for typing and pasting.
std::string generateZ80Lines(int lineCount, unsigned seed);
