// The alignment bench: the loaded model warped by a known misalignment and aligned with the
// page's boxes, judged against that truth; and the registration of the alignment pages.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/align/align_view.hpp"
#include "app/align/bench_engine.hpp"
#include "app/panel.hpp"
#include "core/diagnose.hpp"
#include "core/light.hpp"
#include "core/roi.hpp"
#include "core/templates.hpp"
#include "core/verdict.hpp"
#include "core/warp.hpp"
#include "imgui.h"
#include "model/info.hpp"
#include "ui/tables.hpp"

namespace quev::app {
class App;
}

namespace quev::app::align {

// Pointer tools.
inline constexpr std::string_view kToolNone = "none";
inline constexpr std::string_view kToolSelect = "select";
inline constexpr std::string_view kToolRoi = "roi";
inline constexpr std::string_view kToolOcclusion = "occlusion";

// The view choice's kinds, in its order.
inline constexpr std::string_view kViewKinds[] = {"overlay", "template",       "input",      "diff",
                                                  "aligned", "alignedOverlay", "alignedDiff"};

// Noise seed of the simulated capture: equal settings give the same input.
inline constexpr uint32_t kInputNoiseSeed = 1;
// Drawn rectangles smaller than this (working-scale pixels) are dropped.
inline constexpr double kMinDrawnSide = 4;
// NCC operations per second of the cost estimate, and the estimate that warns.
inline constexpr double kNccOpsPerSecond = 2e9;
inline constexpr double kSlowRunSeconds = 5;

// What the held report was made from; a difference makes it stale.
struct alignKey {
  core::WarpParams params;  // unscaled, occlusion list empty
  std::vector<core::Occlusion> occs;
  std::vector<core::AlignRoi> rois;
  int scale = 0;
  std::string source;
  std::string tpl;
  core::AlignConfig config;
  core::LightSetting light;  // source "light" only
  int channel = 0;           // source "light" only
  bool operator==(const alignKey&) const = default;
};

// One built design picture, kept as a cache; never changed once made.
struct designTemplate {
  std::shared_ptr<const model::Scene> scene;
  std::string source;
  int scale = 0;
  core::LightSetting light;  // source "light" only
  int channel = 0;           // source "light" only
  imageRef img;
  core::DesignInfo info;
};

// One diagnosis line of the per-box results; the text starts with the box name.
struct roiNote {
  core::VerdictLevel level;
  std::string text;
};

// One line of the verdict section as it is drawn: wrapped text in a colour, the banner, the
// pose table, a label with a coloured value or the key figures.
struct verdictLine {
  enum lineKind { note, warn, coloured, banner, spacing, table, labelled, keyValues } kind = note;
  std::string text;   // the label of a labelled line
  std::string value;  // labelled
  std::string level;  // banner
  ImVec4 col{};
  std::vector<std::string> headers;
  std::vector<std::vector<ui::tableCell>> rows;
  std::vector<std::pair<std::string, std::string>> kv;
};

// What one run of "align" hands from its worker to its apply step.
struct runSnapshot {
  int scale = 2;
  imageRef tpl, input, reference;  // the held images, kept when nothing is rebuilt
  std::string source, tplSource;
  std::shared_ptr<const designTemplate> design;
  std::string viewKind;
  core::WarpParams warp;             // working scale, occlusions included
  std::vector<core::AlignRoi> rois;  // working scale
  core::AlignConfig config;
  core::LightSetting light;
  int channel = 0;
  alignKey key;
  std::optional<core::Similarity> freshFit;
  alignedRef aligned;
  std::shared_ptr<const model::Scene> scene;
  bool rebuild = false, align = false;
};

struct runResult {
  std::string err;  // a rebuild failed: nothing else holds
  imageRef tpl, input, reference;
  std::shared_ptr<const designTemplate> newDesign;  // a design picture was built
  std::shared_ptr<const core::AlignReport> report;  // an alignment ran
  std::shared_ptr<const core::TruthComparison> truth;
  std::vector<core::RoiDiagnosis> diag;
  alignedRef aligned;
  ui::RGBABuffer rgba;
  double elapsedMs = 0;
};

// The worker of "align", on its snapshot alone.
runResult alignWork(benchEngine& e, const runSnapshot& s);

// Level functions of the verdict view (lengths in working pixels).
core::VerdictLevel errLevel(double px, const core::AlignConfig& cfg);
ImVec4 levelColor(std::string_view level);
uint32_t levelOverlayColor(std::string_view level);
std::string levelText(std::string_view level);

// A full-width verdict banner at the cursor, the text 1.5 times the base font size.
void VerdictBanner(std::string_view level, std::string_view text);
// A plain bordered table whose column widths are kept per language.
void ResultTable(std::string_view id, const std::vector<std::string>& headers,
                 const std::vector<std::vector<ui::tableCell>>& rows);

// Percent of a share: one decimal below 1 and just below 100, else none.
std::string pctText(double share);
// MinOverlap when strictly between 0 and 1, else 1.
double effectiveOverlap(const core::AlignConfig& cfg);

// Legend lines, their box in the viewer's lower right corner.
struct legendEntry {
  uint32_t col = 0;
  std::string text;
};
void drawLegend(const ui::Overlay& o, const std::vector<legendEntry>& entries);

std::vector<core::AlignRoi> cloneRois(const std::vector<core::AlignRoi>& rois);

// Lines of the box and occlusion lists, full-resolution pixels.
std::string roiListText(const core::AlignRoi& r);
std::string occlusionListText(const core::Occlusion& o);
// Items of the working-scale and pyramid choices: another scale shows 1/2, another factor 4.
int scaleItem(int scale);
int pyramidItem(int64_t factor);
int scaleOfItem(int item);
int64_t pyramidOfItem(int item);

class AlignPanel : public Panel, public PaletteHost {
 public:
  explicit AlignPanel(App& app);

  void Activate() override;
  void Deactivate() override;
  void DrawLeft() override;
  void DrawRight() override;
  std::string Hover(int x, int y) override;
  std::string ID() const override { return "align"; }
  void LightChanged() override;
  void ModelLoaded() override;
  void Overlay(ui::Overlay& o) override;
  bool Pointer(const ui::PointerEvent& e) override;
  void Selftest() override;
  std::string Title() override;

  bool PaletteSupports(ui::PaletteTool tool) override;
  ui::PaletteTool PaletteTool() override;
  void SetPaletteTool(ui::PaletteTool tool) override;

  // The warp at working scale with the occlusions as its list.
  core::WarpParams scaledParams() const;
  std::vector<core::AlignRoi> scaledRois() const;
  alignKey inputKey() const;
  // A report is held and its key is not the current one.
  bool reportStale() const;
  void requestRun(bool force);
  void requestView();

  // Operator wording of a verdict reason, of box details after a prefix, of a match failure.
  std::string reasonText(std::string_view code, std::string_view message) const;
  enum detailKind { detailOutlier, detailAmbiguous, detailMissing };
  std::string reasonWithRois(const std::string& prefix, detailKind kind) const;
  std::string matchReasonText(std::string_view code) const;

  // Verdict section.
  double fullPx(double px) const { return px * lastScale; }
  bool truthChecked() const;
  std::vector<verdictLine> verdictLines() const;
  void drawVerdict();
  // Per-box results.
  void drawRoiResults();
  // Cell (row, column) of the match table.
  ui::tableCell roiCell(int row, int col) const;
  // A row click: selection, heat map and the viewer centred on the match.
  void selectResult(int row);
  std::vector<roiNote> roiNotes() const;
  // Aligned views.
  std::optional<core::Similarity> alignFit() const;
  imageRef alignReference() const;
  alignedRef alignedNow() const;
  void drawAlignOverlay(const ui::Overlay& o);
  void drawAlignedOverlay(const ui::Overlay& o);
  void drawAlignLegend(const ui::Overlay& o);
  std::string hoverAligned(int x, int y) const;
  // Controls.
  int hitTest(double x, double y) const;
  // Seconds of one alignment with the current boxes and settings.
  double costSeconds() const;
  // The Delete key's removal; true when a box went.
  bool deleteSelected();
  // The cost estimate's warning, empty while a run is quick enough.
  std::string slowWarning() const;
  // The identity warp and no occlusions.
  void resetAll();
  // A new view kind: shown by a run while the images are out of date, else by the view job.
  void chooseView(std::string kind);

  // The engine the workers call.
  std::shared_ptr<benchEngine> eng = std::make_shared<benchEngine>();

  App& a;
  std::vector<core::AlignRoi> rois;  // full-resolution pixels
  std::vector<core::Occlusion> occs;
  int selected = -1;
  std::string tool{kToolNone};
  std::string viewKind = "overlay";
  std::string source = "median";
  std::string tplSource = "design";
  int scale = 2;
  core::WarpParams params;
  core::AlignConfig config = core::DefaultAlignConfig;
  bool autoRun = true;
  bool dirty = true;
  double occValue = 0;
  bool active = false;
  int lastScale = 2;
  imageRef tpl, input, reference;
  std::shared_ptr<const designTemplate> design;
  core::DesignInfo designInfo;
  std::shared_ptr<const core::AlignReport> report;
  std::shared_ptr<const core::TruthComparison> truth;
  double elapsedMs = 0;
  std::shared_ptr<const core::NccSurface> heat;
  core::AlignConfig reportConfig = core::DefaultAlignConfig;
  core::WarpParams reportParams;
  int64_t reportW = 0, reportH = 0;
  alignKey reportKey;
  std::vector<core::RoiDiagnosis> diag;
  imageRef fitInput;
  alignedRef aligned;
  bool dragging = false;
  core::Point dragStart, dragCur;
  int moveIdx = -1;
  core::Point moveOrig;

 private:
  void applyRun(const runSnapshot& s, runResult r);
  // A run while the images are out of date, else the view job.
  void showCurrent();
  // Left column sections; each returns whether it made an input edit (settings edits go to *settings).
  bool drawSourceSection();
  bool drawMisalignSection();
  bool drawPresetButtons();
  bool drawLiftSection();
  bool drawPhotoSection();
  bool drawOcclusionSection();
  bool drawMatchSection();
  bool drawRoiSection();
  void drawActionSection();
  void drawTemplateNote();
  bool settingsEdit_ = false;
};

// The bench's and the alignment-box pages' texts, merged after the shell's.
void MergeTexts();
// Registered first: the bench (order 2), then the box pages (order 1 each).
void RegisterAlignPanel();
void RegisterAlignFlowPanels();

}  // namespace quev::app::align
