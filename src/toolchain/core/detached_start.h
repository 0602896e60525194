// Starting a program that outlives the editor, with its messages coming back through a pipe.
#pragma once

#include <string>
#include <vector>

namespace kavro::toolchain {

struct DetachedStart {
    // The read end of the pipe that the program's standard output and error go to (close-on-exec,
    // non-blocking); -1 when the program did not start.
    int output = -1;
    // Why it did not start.
    std::string error;
};

// Starts program with arguments in folder, in a session of its own and not a child of the editor, so that
// it neither waits for the editor nor ends with it: when the editor is gone its writes to the pipe fail
// and it goes on. Its standard input is /dev/null.
DetachedStart startDetached(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder);

} // namespace kavro::toolchain
