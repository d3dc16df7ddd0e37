// The defect page (inspection in teach, synthesis in studio) and the operator inspection page.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/align_flow.hpp"
#include "app/defect/defect_align.hpp"
#include "app/defect/focus.hpp"
#include "app/defect/focus_tint.hpp"
#include "app/defect/run_engine.hpp"
#include "app/defect/stroke_entry.hpp"
#include "app/defect/studio_seam.hpp"
#include "app/golden/defect_link.hpp"
#include "app/golden/golden_queries.hpp"
#include "app/panel.hpp"
#include "app/stub_panel.hpp"
#include "core/noise.hpp"
#include "core/product.hpp"
#include "core/random_defects.hpp"
#include "core/warp.hpp"
#include "inspect/learn.hpp"
#include "inspect/probe.hpp"
#include "inspect/params.hpp"
#include "inspect/paramsfile.hpp"

namespace quev::app::defect {

// The page has an image member named golden; the board's queries go by this name.
namespace gb = quev::app::golden;

enum defectMode : int { defectModeInspect = 0, defectModeSynth = 1 };

enum defectTool : int {
  toolSelect = 0,
  toolBrightSpot = 1,
  toolDarkSpot = 2,
  toolBrightLine = 3,
  toolDarkLine = 4,
  toolBrightRect = 5,
  toolDarkRect = 6,
  toolForeign = 7,
  toolContamination = 8,
  toolProbe = 9,
  toolFrame = 10,
};

inline constexpr const char* kPageID = "defect";

// The inspection channel's slot: 0 red, 1 green, 2 blue; other values clamp to the nearest.
inline size_t channelIndex(int ch) { return static_cast<size_t>(std::clamp(ch, 0, 2)); }
// The channels as the channel list and the parameters window name them.
inline constexpr std::array<const char*, 3> kChannelNames = {"Red", "Green", "Blue"};

// Automatic tiny defects stay this far inside solid sr.
inline constexpr int64_t kAutoDefectMargin = 6;
// The self-test's random batch.
inline constexpr uint32_t kSelftestBatchSeed = 1;
inline constexpr int64_t kSelftestBatchCount = 10;
// Longest line of a random batch, pixels.
inline constexpr double kRandomLineMax = 60;

// The inspection defaults of a fresh page: sr and metal on, edge margin 6, background radius 2,
// local background on metal only.
inspect::Params newInspectParams();

// A point well inside solid sr, (0, 0) without a model.
struct srPoint {
  int64_t x = 0, y = 0;
  bool operator==(const srPoint&) const = default;
};

class DefectPanel : public Panel,
                    public DialogPanel,
                    public SubTabPanel,
                    public PaletteHost,
                    public Ticker,
                    public Closer,
                    public gb::goldenDefectLink {
 public:
  DefectPanel(App& app, defectMode mode, std::shared_ptr<studioServices> services = nullptr);

  // Panel.
  void Activate() override;
  void Deactivate() override;
  void DrawLeft() override;
  void DrawRight() override;
  std::string Hover(int x, int y) override;
  std::string ID() const override { return kPageID; }
  void LightChanged() override;
  void ModelLoaded() override;
  void Overlay(ui::Overlay& o) override;
  // The page's marks with the defect boxes boxFocus lets through, every box without one.
  void drawMarks(ui::Overlay& o, const defectFocus* boxFocus);
  bool Pointer(const ui::PointerEvent& e) override;
  void Selftest() override;
  std::string Title() override;

  // Extensions; the palette tools come with their own part of the page.
  void DrawDialogs() override;
  void SelectSubTab(int i) override;
  std::string SubTabNote() override;
  SubTabList SubTabs() override;
  bool PaletteSupports(ui::PaletteTool t) override;
  ui::PaletteTool PaletteTool() override;
  void SetPaletteTool(ui::PaletteTool t) override;
  void Tick() override { svc->Tick(*this); }
  void Close() override { svc->Close(*this); }

  // The capture section's operations and the studio's capture save, done by the services.
  void requestSnap() { svc->requestSnap(*this); }
  void requestSnapLoad(const std::string& path) { svc->requestSnapLoad(*this, path); }
  bool snapStale() { return svc->snapStale(*this); }
  void setSnapOff() { svc->setSnapOff(*this); }
  void resetSnap() { svc->resetSnap(*this); }
  void requestSaveCapture() { svc->requestSaveCapture(*this); }

  // Small operations for other parts of the page and other pages.
  void resetInspect();
  void requestRelearn();
  std::vector<core::DefectStroke> gvStrokes() const;
  std::vector<core::SceneStroke> sceneStrokes() const;
  // A copy of the light, the channel, noise, warp and enabled strokes of the synthetic render.
  synthInputs synthSnapshot() const;
  srPoint findSrPoint() const;
  // The geometry of warp is not the identity: drawing and selecting on the view are off.
  bool warped() const;
  // The inspection defaults with edge margin 0 in the teach profile, which works on the golden
  // board's inspection masks instead of the model's material edges.
  inspect::Params freshParams() const;
  void addAutoDefects();
  void removeAutoDefects();

  // The virtual product section and its buttons' steps.
  bool drawVirtualSection();
  void newBoard();
  void resetProduct();
  void scaleProductLengths();
  // The misalignment section; repairWarp makes a restored warp fit the sliders and tells
  // whether that changed what is rendered.
  bool drawWarpSection();
  bool repairWarp();
  // Drawing and selecting tools off, as when the page becomes warped.
  void lockDrawing();
  void generateRandom(uint32_t seed, int64_t count);

  // Placement: one new stroke from the brush settings for the current tool, then one render.
  void placeSpot(double x, double y, double r);
  void placeLine(double x0, double y0, double x1, double y1);
  void placeRect(double x0, double y0, double x1, double y1);
  void placeFrame(ui::FrameKind kind, const std::vector<core::Point>& points, double x0, double y0, double x1,
                  double y1);
  // The probe report of the right column.
  void drawProbe();

  // Selection of defect strokes by the palette tools, and its floating editor.
  bool selectPointer(const ui::PointerEvent& e);
  void pickAt(bool ctrl, double x, double y);
  void selectByFrame(ui::FrameKind kind, const std::vector<core::Point>& points, bool ctrl, double x0, double y0,
                     double x1, double y1);
  void applyToSelection(const std::function<void(core::DefectStroke&)>& edit);
  void deleteSelected();
  bool strokeDetected(const core::DefectStroke& s) const;
  void handleSelectKeys();
  void drawSelectionOverlay(ui::Overlay& o);
  void drawSelectionEditor();
  void clearSelection() { sel.set.clear(); }
  void pruneSelection();
  // The selected defect strokes in list order.
  std::vector<std::shared_ptr<core::DefectStroke>> selectedStrokes() const;

  // The jobs: the inspection run (the studio's render in synthesis mode) on key "defect", the
  // view re-pack on "defect-view", the probe of a box in image pixels on "defect-probe".
  void requestRun() override;
  virtual void requestRender();
  virtual void requestView();
  // A packed view to the viewer when it is still the one the page wants (current) and the page
  // is shown; otherwise its buffer goes back and, when not current, the view is packed again.
  void showOrRepack(ui::RGBABuffer rgba, int64_t width, int64_t height, bool current);
  void requestProbe(double x, double y, double w, double h);

  // The focus tint for the current state (empty when off) and its identity.
  tintSpec focusTint() const;
  tintKey focusTintKey() const;

  // The golden board renders its source picture with the page's noise.
  core::SensorNoise GoldenNoise() const override { return noise; }

  // The columns' parts: the alignment line, its explanation and the page keys.
  void drawAlignStatus();
  // The line's state key, the reason it adds (failed and done only) and whether it warns;
  // no key without an alignment flow.
  statusMsg alignStatusLine() const;
  std::string alignReason() const;
  void handleKeys();
  // The view drop-down's choice: repacks when the shown images are current, else true (a run
  // is due).
  bool chooseView(int index);
  // F1 and Esc of the parameters window, and the window while it is open.
  void drawParamsDialog();
  // The tile settings of the set p; changes go to all three channels. True when changed.
  bool drawTileGlobal(inspect::Params& p);

  // Focus: the defects the filter lets through, and the filter row.
  const std::vector<int>& focusRows();
  void drawFocusFilter(const inspect::Report& rep);

  // An explicit inspection: inspection mode with a model.
  void requestInspect();
  // The folder a session and its parameter file go to.
  std::string sessionDir() const;

  // The hand-loaded image: job "load-image" for a path, the file dialog and what it gave,
  // "Use simulation", the manual switch (off runs at once) and the section.
  void requestLoadImage(const std::string& path);
  void pickAndLoadImage();
  void loadPicked(const common::Result<std::string>& picked);
  void clearUserImage();
  void setManual(bool on);
  void drawManualSection();
  // "Loaded image: name (WxH)" of the image in use; empty without one.
  std::string loadedNote() const;

  // The session: the parameter file alone (load: true when taken) and job "session-save".
  void saveParamsFile();
  bool loadParamsFile();
  // The file's channels replace the page's parameters and learned flags; its learn factor when
  // in range; no relearn pending; one render revision more.
  void applyParamsFile(const inspect::ParamsFile& f);
  void requestSaveSession();
  // The description of the current capture state, without images; needs a model.
  snap::Meta snapMeta() const;

  // The alignment gate and the accessors other pages use.
  alignState AlignState() const;
  bool InspectBlocked() const;
  void RunInspect();
  void RequestCapture();
  std::shared_ptr<const core::GrayImage> Raw() const { return alignData.raw; }
  std::shared_ptr<const defect::AlignOutcome> AlignOutcome() const { return alignData.alignOut; }
  std::shared_ptr<const core::GrayImage> AlignedImage() const;
  std::shared_ptr<const inspect::Report> Report() const { return lastReport; }
  int Channel() const { return channel; }
  void SetChannel(int ch);
  // The regions of the image now held in test.
  gb::sharedRegions testRegions(const std::shared_ptr<const model::Scene>& scene) const;

  // The live link and capture studio behind the page.
  std::shared_ptr<studioServices> svc;
  // The engine the jobs' workers call.
  std::shared_ptr<runEngine> eng = std::make_shared<runEngine>();

  App& a;
  defectMode mode;
  defectTool tool = toolSelect;
  double radius = 6;
  double deltaGv = 60;
  double softness = 0.3;
  core::DefectAmplitude amplitude = core::AmplitudeAbsolute;
  double relativePct = 40;
  double targetBright = 250;
  double targetDark = 10;
  core::DefectProfile profile = core::ProfileLinear;
  double grain = 0;
  uint8_t foreignMaterial = 3;
  double contaminationFact = 1.5;
  bool useColor = false;
  std::array<double, 3> color{1, 0, 0};
  std::vector<strokeEntry> strokes;
  std::string viewKind = "test";
  int channel = 0;
  core::SensorNoise noise{0, 0, 1};
  core::WarpParams warp;
  bool scrollToWarp = false;
  std::array<inspect::Params, 3> inspectParams;
  std::array<bool, 3> learned{};
  bool relearn = false;
  uint64_t goldenRev = 0;
  double learnK = 5;
  int64_t randomCount = 10;
  uint32_t randomSeed = 1;
  core::RandomKind randomKind = core::RandomMixedKind;
  core::RandomShape randomShape = core::RandomMixedShape;
  double randomRadiusMin = 2;
  double randomRadiusMax = 8;
  double randomValueMin = 30;
  double randomValueMax = 80;
  int randomMaterial = -1;
  uint32_t strokeSeed = 1;
  int64_t autoCount = 10;
  uint32_t autoSeed = 7;
  core::ProductOptions productOpts = core::DefaultProductOptions();
  double productLenScale = 1;
  int productDraw = 0;
  std::shared_ptr<const core::GrayImage> golden;
  std::shared_ptr<const core::GrayImage> test;
  defectAlignState alignData;
  std::shared_ptr<const inspect::Report> lastReport;
  std::optional<inspect::ProbeReport> lastProbe;
  std::optional<core::Rect> probeRect;
  ui::FrameTool frame{ui::FrameRect};
  core::DefectKind frameKind = core::DefectBright;
  selectionState sel;
  bool showMarks = false;
  snapSource snapSrc;
  studioOutput studio;
  livePublisher pub;
  bool liveFollow = true;
  liveState liveSt;
  std::string liveMismatch;
  statusMsg inspMsg;
  bool manual = false;
  bool inspectNow = false;
  bool runWaitingInspects = false;  // the run request waiting behind a running one carries inspectNow
  userImage user;
  statusMsg imgMsg;
  bool paramsOpen = false;
  bool active = false;
  uint64_t renderRev = 1;
  uint64_t renderedRev = 0;
  bool dragging = false;
  core::Point dragStart;
  core::Point dragCur;
  userMaskUI um;
  defectFocus focus;
  tintKey tintShown;
  defect::focusCache focusCache;
};

std::unique_ptr<DefectPanel> newDefectPanel(App& app, defectMode mode);

// The profile's page "defect" when it is a defect page, the role's view aside; none otherwise.
DefectPanel* defectPanelOf(App* app);

// Ends the exclusion-region tool: off, its frame dropped, double-click fitting back on.
void userMaskStop(DefectPanel& p);

// Inspection mode (order 4, teach), then synthesis mode (order 1, studio); administrators.
// Each page gets the services made for it, the seam's default without a maker.
void RegisterDefectPanels(std::function<std::shared_ptr<studioServices>()> services = {});
// Order 4, teach, operators.
void RegisterOpInspectPanel();

}  // namespace quev::app::defect
