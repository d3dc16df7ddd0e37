// The -login value leaves the process's argument memory once the program has its copy.
#pragma once

namespace quev::app {

// Overwrites the password of every -login option (-login v, -login=v, with one or two hyphens)
// in argv with zero bytes, from behind its "user:" on; "-" (read from standard input) stays.
// Arguments after "--" are not options and stay as they are.
void scrubLoginArgs(int argc, char** argv);

}  // namespace quev::app
