// Framing of live-link messages: the 20-byte header, the JSON text and the body, with their limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/json.hpp"

namespace quev::link {

inline constexpr size_t kHeaderBytes = 20;
inline constexpr uint8_t kHeaderVersion = 1;
inline constexpr int64_t kProtocol = 1;
inline constexpr uint32_t kMaxJSONBytes = uint32_t{64} << 20;
inline constexpr uint32_t kMaxBodyBytes = uint32_t{1} << 30;
// The JSON part of a hello or a frame request, small records both.
inline constexpr uint32_t kMaxSmallJSONBytes = uint32_t{64} << 10;
// Every connection reads through one buffer of this size, from the handshake on.
inline constexpr size_t kReadBufferBytes = size_t{64} << 10;

using msgType = uint8_t;
inline constexpr msgType msgHello = 1;
inline constexpr msgType msgScene = 2;
inline constexpr msgType msgFrameRequest = 3;
inline constexpr msgType msgFrame = 4;
inline constexpr msgType msgError = 5;

inline constexpr common::Sentinel ErrLinkClosed{"link: connection closed"};
inline constexpr common::Sentinel ErrSceneChanged{"link: the scene changed"};
// The peer closed the connection between two messages.
inline constexpr common::Sentinel ErrEndOfStream{"end of stream"};
inline constexpr std::string_view kUnexpectedEnd = "unexpected end of stream";

// One received message.
struct message {
  msgType typ = 0;
  uint32_t id = 0;
  std::string json;
  std::vector<uint8_t> body;
};

// A byte source: Read returns the number of bytes read, 0 at the end of the stream.
class Source {
 public:
  virtual ~Source() = default;
  virtual common::Result<size_t> Read(uint8_t* p, size_t n) = 0;
};

// A byte sink: Write writes all of p or fails.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual common::Status Write(std::span<const uint8_t> p) = 0;
  // One message: head, then body when there is one.
  virtual common::Status WriteMessage(std::span<const uint8_t> head, std::span<const uint8_t> body) {
    if (auto st = Write(head); !st) return st;
    if (!body.empty()) return Write(body);
    return {};
  }
};

// A source seen through a fixed buffer; large reads bypass it.
class BufferedReader {
 public:
  explicit BufferedReader(Source& src, size_t size = kReadBufferBytes) : src_(src), buf_(size) {}

  // Reads exactly n bytes. The end of the stream before the first byte gives ErrEndOfStream,
  // after it kUnexpectedEnd.
  common::Status ReadFull(uint8_t* dst, size_t n);
  // Reads and drops n bytes.
  common::Status Skip(size_t n);

 private:
  common::Status Fill();

  Source& src_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

// The JSON limit of a message type.
uint32_t maxJSONBytes(msgType typ);

// Fails with "link: message too large (%d + %d bytes)" before writing anything when the JSON
// text or the body is over its limit; otherwise writes the header with the JSON text, then the body.
common::Status writeRaw(Sink& w, msgType typ, uint32_t id, std::string_view json, std::span<const uint8_t> body = {});
// The header with the JSON text, as writeRaw sends it before the body.
common::Result<std::vector<uint8_t>> encodeHead(msgType typ, uint32_t id, std::string_view json, size_t bodyLen);

// Encodes the record as compact JSON first; an encoding failure writes nothing.
template <class T>
common::Status writeJSON(Sink& w, msgType typ, uint32_t id, const T& rec, std::span<const uint8_t> body = {}) {
  auto json = common::EncodeJson(rec, false);
  if (!json) return common::Fail(json.error());
  return writeRaw(w, typ, id, *json, body);
}
// No record: an empty JSON text.
common::Status writeJSON(Sink& w, msgType typ, uint32_t id, std::nullptr_t, std::span<const uint8_t> body = {});

// The fixed part of a message.
struct header {
  msgType typ = 0;
  uint32_t id = 0;
  uint32_t jsonLen = 0;
  uint32_t bodyLen = 0;
};

// Reads the 20 header bytes and checks the magic and the version.
common::Result<header> readHeader(BufferedReader& r);
// The length limits of the header's type.
common::Status checkLimits(const header& h);
// Reads the JSON text and then the body, or past it without keeping it.
common::Result<message> readRest(BufferedReader& r, const header& h, bool keepBody);

// Reads one message; the lengths are checked before anything of the JSON text or the body is
// read or allocated. keepBody false reads past the body without keeping it.
common::Result<message> readMessage(BufferedReader& r, bool keepBody = true);

// An error reply received from the peer.
struct RemoteError {
  std::string Code;
  std::string Message;

  // "link: peer error <code>: <message>".
  std::string Error() const;
  // True exactly for ErrSceneChanged when the code is "stale".
  bool Is(const common::Sentinel& target) const;
  // The error value callers get; it carries ErrSceneChanged's identity for "stale".
  common::Error AsError() const;
};

}  // namespace quev::link
