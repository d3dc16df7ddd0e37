// The toolkit's widgets in one include: text and label column, sections and fields, sliders,
// buttons, group boxes and tab strips.
#pragma once

#include "ui/buttons.hpp"
#include "ui/controls.hpp"
#include "ui/groupbox.hpp"
#include "ui/labels.hpp"
#include "ui/sliders.hpp"
#include "ui/tabs.hpp"
