// Checking a source as the user types: the assembler run in memory on the open pages' texts, writing
// nothing and starting no program.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "assembler/assembler.h"
#include "toolchain/core/diagnostics.h"

namespace kavro::toolchain {

struct CheckResult {
    // A newer edit asked the check to stop; what it found says nothing about the text.
    bool cancelled = false;
    // Errors and warnings of lines, each with the full name of its file.
    std::vector<Diagnostic> diagnostics;
    // The full names of every source the check read: the checked file first, then what it includes.
    std::vector<std::string> sources;
    // What the source defines and the address and bytes of its lines; sources indexes by CodeMap's source.
    assembler::CodeMap code;
};

// Assembles fileName (a full name) as a build would, except that a file named in texts (by full name) is
// read from there instead of the disk, so that unsaved pages count, and that no output is written.
// Binaries and sources without a page are read from the disk. cancel, when set, ends the work early.
CheckResult checkSource(const std::string& fileName, const std::map<std::string, std::string>& texts,
                        const std::atomic<bool>* cancel = nullptr);

// A full name with its "." and ".." parts resolved without asking the disk, for comparing file names.
std::string normalFileName(const std::string& fileName);

} // namespace kavro::toolchain
