// The window programs' start-up: text tables and the page registry, before NewApp.
#pragma once

namespace quev::app::startup {

// In this order: the shell package's step (empty tables, no pages); the text tables merged,
// the shell's first, then the alignment bench's, then the others; the pages registered.
// Both program entries call it once before NewApp.
void StartUp();

}  // namespace quev::app::startup
