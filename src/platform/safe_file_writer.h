// The one writer of whole files: a write either completes or leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace kavro::platform {

// Replaces the content of a file with the given bytes, or creates the file.
//
// The bytes go to a new hidden file beside the target, which is flushed to disk and then renamed over the
// target, so that a crash, a full disk or a file-size limit never leaves a half-written file. What the file
// was stays what it is:
// - a symbolic link stays a link, and the file at the end of its chain is the one replaced;
// - an existing file keeps its permission bits, and its owner and group when the process may give them
//   to the new file;
// - a file with several hard links, or one whose owner the process may not reproduce, is written in place
//   instead, so that it keeps its inode; a backup copy beside it is removed once the write succeeded and
//   put back over the file when it failed.
// A file that the user may not write is refused as a plain overwrite would refuse it (see the source for
// how this is decided when running as root).
//
// Raises FileError, whose message names fileName and the system's reason, when anything fails; the old
// file is then whole, and no temporary or backup file is left behind.
void writeFileSafely(const std::string& fileName, std::string_view bytes);

// Makes a write beyond the process's file-size limit fail with its error instead of killing the process.
// writeFileSafely calls it before every write; it is public so that start-up can do it early as well.
void ignoreFileSizeSignal();

} // namespace kavro::platform
