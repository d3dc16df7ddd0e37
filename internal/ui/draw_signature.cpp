// The fingerprint of a frame's draw data.
#include "ui/draw_signature.hpp"

#include <functional>
#include <string_view>

#include "imgui.h"

namespace quev::ui {
namespace {

template <class T>
std::string_view Bytes(const T* p, size_t n) {
  return {reinterpret_cast<const char*>(p), n * sizeof(T)};
}

void Mix(uint64_t& h, uint64_t v) { h = (h ^ v) * 0x100000001b3ull + (h >> 29); }

}  // namespace

uint64_t DrawSignature(const ImDrawData& d, int fbW, int fbH) {
  const std::hash<std::string_view> hash;
  uint64_t h = 0xcbf29ce484222325ull;
  Mix(h, uint64_t(uint32_t(fbW)) << 32 | uint32_t(fbH));
  const float display[6] = {d.DisplayPos.x, d.DisplayPos.y, d.DisplaySize.x, d.DisplaySize.y,
                            d.FramebufferScale.x, d.FramebufferScale.y};
  Mix(h, hash(Bytes(display, 6)));
  Mix(h, uint64_t(d.CmdListsCount));
  for (int i = 0; i < d.CmdListsCount; ++i) {
    const ImDrawList& l = *d.CmdLists[i];
    Mix(h, hash(Bytes(l.VtxBuffer.Data, size_t(l.VtxBuffer.Size))));
    Mix(h, hash(Bytes(l.IdxBuffer.Data, size_t(l.IdxBuffer.Size))));
    for (const ImDrawCmd& c : l.CmdBuffer) {
      const float clip[4] = {c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w};
      Mix(h, hash(Bytes(clip, 4)));
      Mix(h, uint64_t(reinterpret_cast<uintptr_t>(c.TextureId)));
      Mix(h, uint64_t(c.VtxOffset) << 32 | c.IdxOffset);
      Mix(h, uint64_t(c.ElemCount));
      Mix(h, uint64_t(reinterpret_cast<uintptr_t>(c.UserCallback)));
      Mix(h, uint64_t(reinterpret_cast<uintptr_t>(c.UserCallbackData)));
    }
  }
  return h;
}

}  // namespace quev::ui
