// The application's golden board: settings, masks, derived data, undo history and the queue of
// operations it works off as job "golden".
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/golden/golden_queries.hpp"
#include "app/golden/golden_records.hpp"
#include "app/golden_board.hpp"
#include "common/error.hpp"

namespace quev::app::golden {

inline constexpr const char* kGoldenJob = "golden";
inline constexpr const char* kGoldenPageID = "golden";
inline constexpr size_t kMaxHistory = 6;

int clampInt(int v, int lo, int hi);

// One pixel of the source picture and the masks there.
struct pixelInfo {
  int gray = 0;
  bool metal = false, inspect = false, sr = false;
  bool ok = false;
};

struct boardMessage {
  std::string key, text;
  bool err = false;
};

struct grayRange {
  int lo = 128, hi = 255;
  bool out = false;
  bool operator==(const grayRange&) const = default;
};

namespace detail {
// Tests and benchmarks only (golden_board_access.hpp): the state for a set-up no request makes.
struct goldenBoardAccess;
}  // namespace detail

class goldenBoard : public GoldenBoard, public goldenQueries {
 public:
  explicit goldenBoard(App& app);

  // Lifecycle.
  void modelLoaded(std::shared_ptr<const model::Scene> s) override;

  // Queries.
  std::shared_ptr<const model::Scene> BoardScene() const override { return scene; }
  bool Ready() const override;
  bool Empty() const override;
  uint64_t Rev() const override { return rev; }
  uint64_t LearnRev() const override { return learnRev; }
  uint64_t AlignRev() const override { return alignRev; }
  std::shared_ptr<const goldenDerived> Derived() const override { return derived; }
  bool Busy() const { return running || !queue.empty(); }
  bool CanUndo() const { return !history.empty(); }
  bool Confirmed() const override { return confirmed; }
  const MaskPtr& Metal() const { return metal; }
  const ImagePtr& Source() const { return src; }
  const GeometryPtr& Geometry() const { return geo; }
  const quev::golden::UserMask& UserMask() const { return user; }
  int Channel() const { return channel; }
  grayRange Range() const { return {low, high, out}; }
  int Padding() const { return padding; }
  int SRInset() const { return srInset; }
  const goldenView& View() const { return view; }
  boardMessage Message() const { return {msgKey, msgText, msgErr}; }
  std::string Dir() const;
  // The folder Dir gives instead of the capture folder's "golden" one; empty: that one again.
  void SetDirOver(std::string dir) { dirOver = std::move(dir); }
  pixelInfo PixelInfo(int64_t x, int64_t y) const;

  // Requests; each queues at most one operation. They are the only way to change the board.
  void Activate();
  void Auto();
  void SetRange(int lo, int hi, bool outside);
  void SetChannel(int ch);
  void SetPadding(int p);
  void SetSRInset(int i);
  void SetView(goldenView v);
  void Morph(int kind, int n);
  void AddShape(const quev::golden::Shape& shape, int minGV);
  void EraseShape(const quev::golden::Shape& shape);
  void AreaFilter(int64_t minArea, bool fill);
  bool Undo();
  common::Status Save();
  common::Status Load();
  void AddUserRegion(quev::golden::Target target, const quev::golden::Shape& shape);
  void RemoveUserRegion(int64_t i);
  void ClearUserMask(quev::golden::Target target, bool all);

 private:
  friend struct detail::goldenBoardAccess;

  void enqueue(goldenOp op);
  void pump();
  // False when the operation was declined (an undo without history).
  bool start(goldenOp op);
  void apply(uint64_t jobGen, std::optional<common::Result<goldenResult>> res, const goldenInput& in);

  App* a;
  ScenePtr scene;
  uint64_t gen = 0, rev = 0, learnRev = 0, alignRev = 0;
  int channel = 0;
  int low = 128, high = 255;
  bool out = false;
  int appLo = 128, appHi = 255;
  bool appOut = false;
  int padding = 4;
  int srInset = 4;
  quev::golden::UserMask user;
  MaskPtr metal;
  ImagePtr src;
  int srcCh = 0;
  GeometryPtr geo;
  DerivedPtr derived;
  goldenView view = defaultGoldenView();
  std::deque<goldenSnap> history;
  goldenOpKind lastKind = goldenOpInit;
  bool hasLast = false;
  bool confirmed = false;
  std::string dirOver;
  std::string msgKey, msgText;
  bool msgErr = false;
  std::deque<goldenOp> queue;
  bool running = false;

  // The worker step; tests put a failing or throwing one in its place.
  std::function<common::Result<goldenResult>(const goldenInput&)> work;
};

std::unique_ptr<goldenBoard> newGoldenBoard(App& app);

// The application's board, or none.
goldenBoard* goldenBoardOf(App* app);

// New derived data: the defect page runs again.
void goldenChanged(App& app);

// Registers the golden page (order 3) and makes the board the application's.
void RegisterGoldenPanel();

}  // namespace quev::app::golden
