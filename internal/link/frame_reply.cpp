// Frame and error replies as the teach client receives them.
#include "link/frame_reply.hpp"

#include "common/format.hpp"
#include "common/json.hpp"
#include "link/records.hpp"

namespace quev::link {

using common::Errorf;
using common::Fail;
using common::Result;

Result<RemoteFrame> decodeFrame(message&& m) {
  if (m.typ == msgError) {
    errorBody e;
    if (auto st = common::DecodeJson(m.json, e); !st) {
      return Fail(common::Wrapf(st.error(), "link: bad error message: {}", st.error().Message()));
    }
    return Fail(RemoteError{e.Code, e.Message}.AsError());
  }
  frameHeader h;
  if (auto st = common::DecodeJson(m.json, h); !st) {
    return Fail(common::Wrapf(st.error(), "link: bad frame header: {}", st.error().Message()));
  }
  if (h.Enc != "raw") return Fail(Errorf("link: unsupported frame encoding {}", common::Quote(h.Enc)));
  int64_t n = 0;
  if (h.Width <= 0 || h.Height <= 0 || __builtin_mul_overflow(h.Width, h.Height, &n) ||
      static_cast<uint64_t>(n) != m.body.size()) {
    return Fail(Errorf("link: frame {}x{} has {} bytes", h.Width, h.Height, m.body.size()));
  }
  return RemoteFrame{snap::Frame{h.Width, h.Height, std::move(m.body)}, h.Rev};
}

}  // namespace quev::link
