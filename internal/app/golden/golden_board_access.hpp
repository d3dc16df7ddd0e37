// Tests and benchmarks only: the golden board's state, for a set-up or a check that no
// request reaches. Pages never include this.
#pragma once

#include "app/golden/golden_board.hpp"

namespace quev::app::golden::detail {

struct goldenBoardAccess {
  template <class B>
  static auto& scene(B& b) {
    return b.scene;
  }
  template <class B>
  static auto& metal(B& b) {
    return b.metal;
  }
  template <class B>
  static auto& queue(B& b) {
    return b.queue;
  }
  template <class B>
  static auto& history(B& b) {
    return b.history;
  }
  template <class B>
  static auto& appLo(B& b) {
    return b.appLo;
  }
  template <class B>
  static auto& appHi(B& b) {
    return b.appHi;
  }
  template <class B>
  static auto& appOut(B& b) {
    return b.appOut;
  }
  template <class B>
  static auto& derived(B& b) {
    return b.derived;
  }
  template <class B>
  static auto& user(B& b) {
    return b.user;
  }
  template <class B>
  static auto& work(B& b) {
    return b.work;
  }
  template <class B>
  static auto& rev(B& b) {
    return b.rev;
  }
  template <class B>
  static auto& gen(B& b) {
    return b.gen;
  }
  template <class B>
  static auto& learnRev(B& b) {
    return b.learnRev;
  }
  template <class B>
  static auto& alignRev(B& b) {
    return b.alignRev;
  }
  template <class B>
  static auto& srcCh(B& b) {
    return b.srcCh;
  }
  template <class B>
  static auto& msgKey(B& b) {
    return b.msgKey;
  }
  template <class B>
  static auto& dirOver(B& b) {
    return b.dirOver;
  }
  template <class B>
  static auto& padding(B& b) {
    return b.padding;
  }
  template <class B>
  static auto& running(B& b) {
    return b.running;
  }
  template <class B>
  static auto& confirmed(B& b) {
    return b.confirmed;
  }
  template <class B>
  static auto& src(B& b) {
    return b.src;
  }
  template <class B>
  static auto& geo(B& b) {
    return b.geo;
  }
  template <class B>
  static auto& msgText(B& b) {
    return b.msgText;
  }
  template <class B>
  static auto& msgErr(B& b) {
    return b.msgErr;
  }
};

}  // namespace quev::app::golden::detail
