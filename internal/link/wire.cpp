// Framing of live-link messages: the 20-byte header, the JSON text and the body, with their limits.
#include "link/wire.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace quev::link {

using common::Error;
using common::Errorf;
using common::Fail;
using common::Result;
using common::Status;

namespace {

constexpr std::array<uint8_t, 4> kMagic = {'Q', 'U', 'E', 'L'};
// JSON texts and bodies announced by the peer are filled in steps of this size as their bytes
// arrive, in room reserved up to kReserveCap (untouched room costs no memory), so a large
// announcement costs nothing until its bytes are there.
constexpr size_t kGrowStep = size_t{1} << 20;
constexpr size_t kReserveCap = size_t{64} << 20;

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

Error TooLarge(uint64_t json, uint64_t body) { return Errorf("link: message too large ({} + {} bytes)", json, body); }

// Reads n bytes into a container that grows with the bytes received.
template <class C>
Status ReadGrowing(BufferedReader& r, C& out, size_t n) {
  out.reserve(std::min(n, kReserveCap));
  while (out.size() < n) {
    size_t at = out.size();
    size_t step = std::min(n - at, kGrowStep);
    out.resize(at + step);
    if (auto st = r.ReadFull(reinterpret_cast<uint8_t*>(out.data()) + at, step); !st) {
      if (st.error().Is(ErrEndOfStream)) return Fail(Error(std::string(kUnexpectedEnd)));
      return st;
    }
  }
  return {};
}

}  // namespace

Status BufferedReader::Fill() {
  auto n = src_.Read(buf_.data(), buf_.size());
  if (!n) return Fail(n.error());
  pos_ = 0;
  end_ = *n;
  if (*n == 0) return Fail(ErrEndOfStream);
  return {};
}

Status BufferedReader::ReadFull(uint8_t* dst, size_t n) {
  size_t got = 0;
  while (got < n) {
    if (pos_ < end_) {
      size_t k = std::min(n - got, end_ - pos_);
      std::memcpy(dst + got, buf_.data() + pos_, k);
      pos_ += k;
      got += k;
      continue;
    }
    if (n - got >= buf_.size()) {
      auto k = src_.Read(dst + got, n - got);
      if (!k) return Fail(k.error());
      if (*k == 0) return got == 0 ? Fail(Error(ErrEndOfStream)) : Fail(Error(std::string(kUnexpectedEnd)));
      got += *k;
      continue;
    }
    if (auto st = Fill(); !st) {
      if (got > 0 && st.error().Is(ErrEndOfStream)) return Fail(Error(std::string(kUnexpectedEnd)));
      return st;
    }
  }
  return {};
}

Status BufferedReader::Skip(size_t n) {
  while (n > 0) {
    if (pos_ == end_) {
      if (auto st = Fill(); !st) {
        if (st.error().Is(ErrEndOfStream)) return Fail(Error(std::string(kUnexpectedEnd)));
        return st;
      }
    }
    size_t k = std::min(n, end_ - pos_);
    pos_ += k;
    n -= k;
  }
  return {};
}

uint32_t maxJSONBytes(msgType typ) {
  return typ == msgHello || typ == msgFrameRequest ? kMaxSmallJSONBytes : kMaxJSONBytes;
}

Result<std::vector<uint8_t>> encodeHead(msgType typ, uint32_t id, std::string_view json, size_t bodyLen) {
  if (json.size() > maxJSONBytes(typ) || bodyLen > kMaxBodyBytes) return Fail(TooLarge(json.size(), bodyLen));
  std::vector<uint8_t> head(kHeaderBytes + json.size());
  std::memcpy(head.data(), kMagic.data(), kMagic.size());
  head[4] = kHeaderVersion;
  head[5] = typ;
  PutU32(&head[8], id);
  PutU32(&head[12], static_cast<uint32_t>(json.size()));
  PutU32(&head[16], static_cast<uint32_t>(bodyLen));
  if (!json.empty()) std::memcpy(head.data() + kHeaderBytes, json.data(), json.size());
  return head;
}

Status writeRaw(Sink& w, msgType typ, uint32_t id, std::string_view json, std::span<const uint8_t> body) {
  auto head = encodeHead(typ, id, json, body.size());
  if (!head) return Fail(head.error());
  return w.WriteMessage(*head, body);
}

Status writeJSON(Sink& w, msgType typ, uint32_t id, std::nullptr_t, std::span<const uint8_t> body) {
  return writeRaw(w, typ, id, {}, body);
}

Result<header> readHeader(BufferedReader& r) {
  std::array<uint8_t, kHeaderBytes> h{};
  if (auto st = r.ReadFull(h.data(), h.size()); !st) return Fail(st.error());
  if (!std::equal(kMagic.begin(), kMagic.end(), h.begin())) return Fail(Error("link: not a link peer (bad magic)"));
  if (h[4] != kHeaderVersion) return Fail(Errorf("link: protocol version {}, want {}", h[4], kHeaderVersion));
  return header{h[5], GetU32(&h[8]), GetU32(&h[12]), GetU32(&h[16])};
}

Status checkLimits(const header& h) {
  if (h.jsonLen > maxJSONBytes(h.typ) || h.bodyLen > kMaxBodyBytes) return Fail(TooLarge(h.jsonLen, h.bodyLen));
  return {};
}

Result<message> readRest(BufferedReader& r, const header& h, bool keepBody) {
  message m;
  m.typ = h.typ;
  m.id = h.id;
  if (auto st = ReadGrowing(r, m.json, h.jsonLen); !st) return Fail(st.error());
  if (keepBody) {
    if (auto st = ReadGrowing(r, m.body, h.bodyLen); !st) return Fail(st.error());
  } else if (auto st = r.Skip(h.bodyLen); !st) {
    return Fail(st.error());
  }
  return m;
}

Result<message> readMessage(BufferedReader& r, bool keepBody) {
  auto h = readHeader(r);
  if (!h) return Fail(h.error());
  if (auto st = checkLimits(*h); !st) return Fail(st.error());
  return readRest(r, *h, keepBody);
}

std::string RemoteError::Error() const { return "link: peer error " + Code + ": " + Message; }

bool RemoteError::Is(const common::Sentinel& target) const { return &target == &ErrSceneChanged && Code == "stale"; }

common::Error RemoteError::AsError() const {
  return common::Error::Make(Error(), Is(ErrSceneChanged) ? &ErrSceneChanged : nullptr, nullptr);
}

}  // namespace quev::link
