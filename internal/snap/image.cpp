// Channel images of a capture folder.
#include "snap/image.hpp"

#include "common/format.hpp"
#include "common/fsio.hpp"
#include "common/png.hpp"
#include "common/sha256.hpp"
#include "common/utf8.hpp"
#include "snap/atomic.hpp"

namespace quev::snap {

using common::Errorf;
using common::Fail;
using common::Quote;

std::string PixelHash(const Frame& f) { return common::Sha256Hex(f.Pix.data(), f.Pix.size()); }

common::Result<std::string> EncodePNG(const Frame& f) {
  if (f.Width <= 0 || f.Height <= 0) return Fail(Errorf("snap: bad frame size {}x{}", f.Width, f.Height));
  // Checked by division so a huge claimed size cannot overflow the product.
  if (static_cast<uint64_t>(f.Width) > f.Pix.size() / static_cast<uint64_t>(f.Height) ||
      static_cast<uint64_t>(f.Width) * static_cast<uint64_t>(f.Height) != f.Pix.size()) {
    return Fail(Errorf("snap: frame has {} pixels, want {}", f.Pix.size(),
                       static_cast<uint64_t>(f.Width) * static_cast<uint64_t>(f.Height)));
  }
  return common::EncodePngGray(f.Pix.data(), f.Width, f.Height);
}

common::Status WritePNG(const std::filesystem::path& path, const Frame& f) {
  auto png = EncodePNG(f);
  if (!png) return Fail(png.error());
  return WriteFileAtomic(path, *png);
}

common::Status CheckImageKey(std::string_view channel, std::string_view kind) {
  if (auto c = ParseChannel(channel); !c) return Fail(c.error());
  if (kind != "test" && kind != "good") return Fail(Errorf("snap: unknown kind {}", Quote(kind)));
  return {};
}

common::Result<Frame> ReadPNG(const std::filesystem::path& path) {
  auto bytes = common::ReadFile(path, kMaxImageFileBytes);
  if (!bytes) return Fail(bytes.error());
  auto img = common::DecodePngGray(*bytes);
  if (!img) return Fail(img.error());
  if (img->Width <= 0 || img->Height <= 0) return Fail(Errorf("snap: empty image {}", Quote(path.string())));
  return Frame{img->Width, img->Height, std::move(img->Data)};
}

common::Status WriteImage(const std::filesystem::path& folder, Meta& m, std::string_view channel,
                          std::string_view kind, const Frame& f) {
  if (auto st = CheckImageKey(channel, kind); !st) return st;
  const std::string file = ImageFile(channel, kind);
  if (auto st = WritePNG(folder / file, f); !st) return st;
  m.SetImage(channel, kind, file, f.Width, f.Height, PixelHash(f));
  return {};
}

common::Result<Frame> ReadImage(const std::filesystem::path& folder, const Meta& m, std::string_view channel,
                                std::string_view kind) {
  const Image* e = m.FindImage(channel, kind);
  if (e == nullptr) return Fail(Errorf("snap: no image entry for channel {} kind {}", Quote(channel), Quote(kind)));
  // The entry's size bounds the decode: a picture of another size is refused from its header.
  auto bytes = common::ReadFile(folder / e->File, kMaxImageFileBytes);
  if (!bytes) return Fail(bytes.error());
  common::Sha256Digest digest{};
  auto img = common::DecodePngGrayOfSize(*bytes, e->Width, e->Height, digest);
  if (!img) return Fail(img.error());
  if (img->Width != e->Width || img->Height != e->Height) {
    return Fail(Errorf("snap: image {} is {}x{}, want {}x{}", Quote(e->File), img->Width, img->Height, e->Width, e->Height));
  }
  auto f = common::Result<Frame>(Frame{img->Width, img->Height, std::move(img->Data)});
  // Validation accepts upper-case digits, so the comparison ignores case too.
  const std::string got = common::HexLower(digest);
  if (!common::EqualFold(got, e->SHA256)) {
    return Fail(Errorf("snap: image {} sha256 {}, want {}", Quote(e->File), got, e->SHA256));
  }
  return f;
}

}  // namespace quev::snap
