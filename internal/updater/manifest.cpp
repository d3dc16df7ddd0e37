// The manifest's JSON form and signed text.
#include "updater/manifest.hpp"

#include <fmt/format.h>

#include "common/sha256.hpp"

namespace quev::updater {

std::string Manifest::SignedBytes() const {
  return fmt::format(
      "pelmar-release-v1\napp={}\nplatform={}\nchannel={}\nversionCode={}\nversionName={}\nfile={}\nsize={}\n"
      "sha256={}\nminVersionCode={}\npublishedAt={}\nnotesSha256={}\n",
      App, Platform, Channel, VersionCode, VersionName, File, Size, SHA256, MinVersionCode, PublishedAt,
      common::Sha256Hex(Notes));
}

void ToJson(common::JsonWriter& w, const Manifest& m) {
  w.BeginObject();
  common::Member(w, "app", m.App);
  common::Member(w, "platform", m.Platform);
  common::Member(w, "channel", m.Channel);
  common::Member(w, "versionCode", m.VersionCode);
  common::Member(w, "versionName", m.VersionName);
  common::Member(w, "file", m.File);
  common::Member(w, "size", m.Size);
  common::Member(w, "sha256", m.SHA256);
  common::Member(w, "minVersionCode", m.MinVersionCode);
  common::Member(w, "notes", m.Notes);
  common::Member(w, "publishedAt", m.PublishedAt);
  common::Member(w, "keyId", m.KeyID);
  common::Member(w, "signature", m.Signature);
  w.EndObject();
}

common::Status FromJson(const common::JsonValue& v, Manifest& m) {
  if (auto st = common::ExpectObject(v); !st) return st;
  for (auto st : {common::ReadField(v, "app", m.App), common::ReadField(v, "platform", m.Platform),
                  common::ReadField(v, "channel", m.Channel), common::ReadField(v, "versionCode", m.VersionCode),
                  common::ReadField(v, "versionName", m.VersionName), common::ReadField(v, "file", m.File),
                  common::ReadField(v, "size", m.Size), common::ReadField(v, "sha256", m.SHA256),
                  common::ReadField(v, "minVersionCode", m.MinVersionCode), common::ReadField(v, "notes", m.Notes),
                  common::ReadField(v, "publishedAt", m.PublishedAt), common::ReadField(v, "keyId", m.KeyID),
                  common::ReadField(v, "signature", m.Signature)}) {
    if (!st) return st;
  }
  return {};
}

common::Result<Manifest> DecodeManifest(std::string_view body) {
  Manifest m;
  if (auto st = common::DecodeJson(body, m, kMaxManifestBytes); !st) return common::Fail(st.error());
  return m;
}

}  // namespace quev::updater
