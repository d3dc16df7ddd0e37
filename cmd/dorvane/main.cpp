// Entry of the teach program: the shell in the teach profile.
#include <string>
#include <vector>

#include "app/login_arg.hpp"
#include "app/run.hpp"
#include "app/startup/startup.hpp"
#include "common/memory.hpp"

int main(int argc, char** argv) {
  // Freed images stay with the process for the next job.
  quev::common::KeepImageMemory();
  // The window system and the GUI context live on this, the main thread, for the whole run.
  quev::app::startup::StartUp();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The copy is all the program needs: the password leaves what the process list shows.
  quev::app::scrubLoginArgs(argc, argv);
  return quev::app::Run(args);
}
