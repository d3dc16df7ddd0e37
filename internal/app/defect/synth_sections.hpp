// The synthesis sections of the defect page's left column and the small operations behind them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/defect/defect_panel.hpp"

namespace quev::app::defect {

// Brush (with the stroke list), Frame Tool, Defect Color, Amplitude Mode, Edge Profile; true when
// a run is due.
bool drawBrushSections(DefectPanel& p);
// Random Batch and Imaging Noise; true when a run is due.
bool drawBatchSections(DefectPanel& p);

// The stroke list's buttons, each raising the render revision once; false when nothing was done
// and no run is due.
bool undoStroke(DefectPanel& p);
bool clearStrokes(DefectPanel& p);
bool deleteStroke(DefectPanel& p, size_t i);
// A list row: the label, with a mark in front of a selected defect stroke.
std::string strokeRow(const DefectPanel& p, const strokeEntry& e);

// A fresh frame tool of the kind, active, with its hint.
void chooseFrame(DefectPanel& p, ui::FrameKind kind);

// Drop-down items and the values they stand for.
int foreignItem(uint8_t material);
uint8_t foreignMaterialOf(int item);
int randomMaterialItem(int value);
int randomMaterialOf(int item);
// The swatch of a colour: each channel weight x 255 + 0.5, truncated, opaque.
uint32_t swatchColor(const std::array<double, 3>& c);

}  // namespace quev::app::defect
