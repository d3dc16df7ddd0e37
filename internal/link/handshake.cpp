// The opening exchange of hellos that every live-link connection starts with.
#include "link/handshake.hpp"

#include <unistd.h>

namespace quev::link {

using common::Errorf;
using common::Fail;

int64_t pid() { return static_cast<int64_t>(::getpid()); }

common::Result<Hello> handshake(BufferedReader& r, Sink& w, Hello own) {
  own.Protocol = kProtocol;
  if (auto st = writeJSON(w, msgHello, 0, own); !st) return Fail(st.error());
  // A hello carries no body: one that comes is read past, never kept.
  auto m = readMessage(r, false);
  if (!m) return Fail(m.error());
  if (m->typ == msgError) {
    errorBody e;
    if (!common::DecodeJson(m->json, e)) e = {};
    return Fail(RemoteError{e.Code, e.Message}.AsError());
  }
  if (m->typ != msgHello) return Fail(Errorf("link: expected hello, got message type {}", m->typ));
  Hello peer;
  if (auto st = common::DecodeJson(m->json, peer); !st) {
    return Fail(common::Wrapf(st.error(), "link: bad hello: {}", st.error().Message()));
  }
  if (peer.Protocol != kProtocol) return Fail(Errorf("link: peer speaks protocol {}, want {}", peer.Protocol, kProtocol));
  return peer;
}

}  // namespace quev::link
