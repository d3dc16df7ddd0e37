// The shell package's own start-up step, the first of the program's start-up.
#pragma once

namespace quev::app {

// Three empty text tables, an empty page registry, no golden board maker and no slider in
// edit mode; then the text tables of the shell, the profiles, the login and the configuration
// dialog, and the self-test's per-profile step sets. The host-check errors (model::ErrPathNotSet,
// ErrPathNotFound, ErrNoRepository) and the overlay colours (colors.hpp) are constants and need
// no step.
void initPackage();

}  // namespace quev::app
