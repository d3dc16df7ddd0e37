// The camera program's flow: options, checks in order, the summary printer and model lookup.
#include "camera/command.hpp"

#include <chrono>
#include <ostream>

#include <fmt/format.h>

#include "camera/render.hpp"
#include "camera/save.hpp"
#include "common/format.hpp"
#include "common/path.hpp"
#include "common/utf8.hpp"
#include "config/config.hpp"
#include "core/warp.hpp"
#include "model/model.hpp"

namespace quev::camera {
namespace {

struct options {
  std::string config, machine, ref, model, in, out, mode, channels;
  bool good = false;
  int64_t count = 0;
  uint64_t seed = 0;
  double strength = 0;
  bool no_product = false;
  double noise_read = 0, noise_shot = 0;
  uint64_t noise_seed = 0;
  bool aligned = false;
  std::unique_ptr<detail::warpFlags> warp;
  bool list = false;
  std::string info;
};

void define(common::FlagSet& fs, options& o) {
  fs.Text(o.config, "config", "", "machine configuration file");
  fs.Text(o.machine, "machine", "", "machine name to activate");
  fs.Text(o.ref, "ref", "", "reference directory (contains FM1/FM2/BM)");
  fs.Text(o.model, "model", "", "model id such as FM1/ab12-00");
  fs.Text(o.in, "in", "", "description file or capture folder to render");
  fs.Text(o.out, "out", "snap-out", "output capture folder or description file");
  fs.Text(o.mode, "mode", "image", "image or recipe");
  fs.Text(o.channels, "channels", "red", "comma list of red,green,blue or all");
  fs.Switch(o.good, "good", false, "also render the defect-free good sample");
  fs.Signed(o.count, "count", 10, "number of default tiny defects");
  fs.Unsigned(o.seed, "seed", 7, "seed of the default tiny defects");
  fs.Real(o.strength, "strength", 1, "virtual good unit strength override");
  fs.Switch(o.no_product, "no-product", false, "disable the virtual good unit");
  fs.Real(o.noise_read, "noise-read", 0, "sensor noise sigma");
  fs.Real(o.noise_shot, "noise-shot", 0, "sensor shot gain");
  fs.Unsigned(o.noise_seed, "noise-seed", 1, "sensor noise seed");
  fs.Switch(o.aligned, "aligned", false,
            "render the built-in default scenario exactly in place, without the default camera "
            "misalignment (use together with -dx/-dy/-rot to place the product exactly; ignored with -in)");
  o.warp = detail::newWarpFlags(fs);
  fs.Switch(o.list, "list", false, "print the ids of the models of the active machine");
  fs.Text(o.info, "info", "", "print a summary of the capture at that path");
}

bool endsWith(const std::string& s, std::string_view tail) { return s.ends_with(tail); }

// A configuration file may hold no machine table at all.
common::Error noMachines(const std::string& path) {
  return common::Errorf("no machines configured in {} (use -ref, -config or -machine)", path);
}

int fail(std::ostream& err, const common::Error& e, int code) {
  err << "camera: " << e.Message() << '\n';
  return code;
}

}  // namespace

namespace detail {

common::Status printInfo(std::ostream& out, const std::string& path) {
  auto read = snap::ReadMeta(path);
  if (!read) return common::Fail(read.error());
  const snap::Meta& m = read->Meta;
  const snap::Recipe& r = m.Recipe;
  using common::FormatReal;
  std::string s;
  s += fmt::format("path: {}\n", path);
  s += fmt::format("producer: {}\n", m.Producer);
  s += fmt::format("created: {}\n", m.Created);
  s += fmt::format("model: {}\n", m.Model.ID);
  s += fmt::format("size: {}x{}\n", m.Width, m.Height);
  s += fmt::format("product: enabled={} seed={} strength={}\n", r.Product.Enabled, r.Product.Seed,
                   FormatReal(r.Product.Strength));
  for (const auto& ch : r.Light.Channels) {
    s += fmt::format("light: color={} value={} {}\n", ch.Color, FormatReal(ch.Value), ch.Enable ? "on" : "off");
  }
  s += fmt::format("noise: readSigma={} shotGain={} seed={}\n", FormatReal(r.Noise.ReadSigma),
                   FormatReal(r.Noise.ShotGain), r.Noise.Seed);
  if (r.Warp) {
    const snap::Warp& w = *r.Warp;
    s += fmt::format("warp: dx={} dy={} rot={} scale={} shear=({},{}) tilt=({},{}) bend={} wave={}\n",
                     FormatReal(w.Tx), FormatReal(w.Ty), FormatReal(w.ThetaDeg), FormatReal(w.Scale),
                     FormatReal(w.ShearX), FormatReal(w.ShearY), FormatReal(w.TiltX), FormatReal(w.TiltY),
                     FormatReal(w.BendAmplitude), FormatReal(w.BendWavelength));
  }
  size_t bright = 0;
  for (const auto& d : r.Defects) bright += d.Kind == 0 ? 1 : 0;
  s += fmt::format("defects: {} (bright={} dark={})\n", r.Defects.size(), bright, r.Defects.size() - bright);
  s += fmt::format("sceneStrokes: {}\n", r.SceneStrokes.size());
  for (const auto& img : m.Images) {
    s += fmt::format("image: {} {} {} {}x{} {}\n", img.Channel, img.Kind, img.File, img.Width, img.Height,
                     img.SHA256.substr(0, 12));
  }
  out << s;
  return {};
}

common::Result<std::shared_ptr<const model::Scene>> loadModelScene(const std::string& config_path,
                                                                  const std::string& ref_dir,
                                                                  const std::string& machine,
                                                                  const std::string& model_id,
                                                                  std::ostream& note) {
  auto resolved = model::ResolveConfig(config_path, ref_dir, machine);
  if (!resolved.Config) return common::Fail(resolved.Config.error());
  const config::Config& cfg = *resolved.Config;
  if (cfg.Machines.empty()) return common::Fail(noMachines(resolved.Path));
  const config::Machine& m = cfg.Machines[config::ActiveIndex(cfg)];
  std::vector<model::ModelInfo> models = model::ScanMachine(cfg, m);
  std::string want = model_id;
  if (want.empty()) {
    if (models.empty()) {
      return common::Fail(common::Errorf("machine {} has no models (use -ref, -config or -machine)", m.Name));
    }
    want = models.front().ID;
    note << fmt::format("camera: no -model given, using {} (-list shows the others, -h shows all flags)\n", want);
  }
  auto info = model::FindModel(models, want);
  if (!info) return common::Fail(common::Errorf("model {} not found", want));
  return model::LoadScene(*info);
}

common::Result<std::vector<int>> parseChannels(const std::string& text) {
  std::vector<int> out;
  auto add = [&out](int ch) {
    for (int c : out) {
      if (c == ch) return;
    }
    out.push_back(ch);
  };
  std::string_view rest = text;
  while (true) {
    size_t comma = rest.find(',');
    std::string_view piece = common::Trim(rest.substr(0, comma));
    if (!piece.empty()) {
      if (common::EqualFold(piece, "all")) {
        add(0), add(1), add(2);
      } else {
        auto ch = snap::ParseChannel(piece);
        if (!ch) return common::Fail(common::Errorf("-channels {} is not red, green, blue or all", common::Quote(piece)));
        add(*ch);
      }
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

namespace {
struct warpField {
  const char* name;
  double warpFlags::*flag;
  double core::WarpParams::*field;
};
constexpr warpField kWarpFields[] = {
    {"dx", &warpFlags::Tx, &core::WarpParams::Tx},
    {"dy", &warpFlags::Ty, &core::WarpParams::Ty},
    {"rot", &warpFlags::ThetaDeg, &core::WarpParams::ThetaDeg},
    {"scale", &warpFlags::Scale, &core::WarpParams::Scale},
    {"shear-x", &warpFlags::ShearX, &core::WarpParams::ShearX},
    {"shear-y", &warpFlags::ShearY, &core::WarpParams::ShearY},
    {"tilt-x", &warpFlags::TiltX, &core::WarpParams::TiltX},
    {"tilt-y", &warpFlags::TiltY, &core::WarpParams::TiltY},
    {"bend", &warpFlags::BendAmplitude, &core::WarpParams::BendAmplitude},
    {"bend-wave", &warpFlags::BendWavelength, &core::WarpParams::BendWavelength},
};
}  // namespace

std::unique_ptr<warpFlags> newWarpFlags(common::FlagSet& set) {
  auto w = std::make_unique<warpFlags>();
  set.Real(w->Tx, "dx", 0, "misalignment: shift of the product in x (pixels, positive = right)");
  set.Real(w->Ty, "dy", 0, "misalignment: shift of the product in y (pixels, positive = down)");
  set.Real(w->ThetaDeg, "rot", 0, "misalignment: rotation about the image centre (degrees, \u00b115)");
  set.Real(w->Scale, "scale", 1, "misalignment: scale about the image centre (0.8..1.2)");
  set.Real(w->ShearX, "shear-x", 0, "deformation: x shear (\u00b10.2)");
  set.Real(w->ShearY, "shear-y", 0, "deformation: y shear (\u00b10.2)");
  set.Real(w->TiltX, "tilt-x", 0,
           "lift: perspective tilt across x (\u00b10.5; positive shrinks the right side and stretches the left)");
  set.Real(w->TiltY, "tilt-y", 0,
           "lift: perspective tilt across y (\u00b10.5; positive shrinks the bottom and stretches the top)");
  set.Real(w->BendAmplitude, "bend", 0, "lift: bend (warpage) amplitude in pixels (\u00b1200)");
  set.Real(w->BendWavelength, "bend-wave", 2000, "lift: bend wavelength in pixels (>= 50)");
  return w;
}

common::Result<snap::Recipe> warpFlags::apply(const common::FlagSet& set, const snap::Recipe& recipe) const {
  core::WarpParams w = recipe.CoreWarp();
  bool any = false;
  for (const auto& f : kWarpFields) {
    if (!set.Given(f.name)) continue;
    w.*f.field = this->*f.flag;
    any = true;
  }
  if (!any) return recipe;
  if (auto st = core::ValidateCaptureWarp(w); !st) {
    return common::Fail(common::Wrapf(st.error(),
                                      "{} (see -dx -dy -rot -scale -shear-x -shear-y -tilt-x -tilt-y -bend -bend-wave)",
                                      st.error()));
  }
  return recipe.WithWarp(w);
}

}  // namespace detail

int Main(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const auto start = std::chrono::steady_clock::now();
  common::FlagSet fs("camera");
  options o;
  define(fs, o);
  if (auto code = common::ParseCommandLine(fs, args, err)) return *code;
  // A mistyped folder is a usage error, not an empty machine.
  if (auto st = model::CheckRefFolder(o.ref); !st) return fail(err, st.error(), 2);

  if (!o.info.empty()) {
    if (auto st = detail::printInfo(out, o.info); !st) return fail(err, st.error(), 1);
    return 0;
  }

  if (o.list) {
    auto resolved = model::ResolveConfig(o.config, o.ref, o.machine);
    if (!resolved.Config) return fail(err, resolved.Config.error(), 1);
    const config::Config& cfg = *resolved.Config;
    if (cfg.Machines.empty()) return fail(err, noMachines(resolved.Path), 1);
    std::string text;
    for (const auto& m : model::ScanMachine(cfg, cfg.Machines[config::ActiveIndex(cfg)])) text += m.ID + "\n";
    out << text;
    return 0;
  }

  if (o.mode != "image" && o.mode != "recipe") {
    err << fmt::format("camera: -mode {} is not image or recipe\n", common::Quote(o.mode));
    return 2;
  }
  if (o.count < 0) {
    err << "camera: -count must not be negative\n";
    return 2;
  }

  std::shared_ptr<const model::Scene> scene;
  snap::Recipe recipe;
  if (!o.in.empty()) {
    auto read = snap::ReadMeta(o.in);
    if (!read) return fail(err, read.error(), 1);
    recipe = read->Meta.Recipe;
    auto loaded = o.model.empty() ? SceneFromMeta(&read->Meta)
                                  : detail::loadModelScene(o.config, o.ref, o.machine, o.model, err);
    if (!loaded) return fail(err, loaded.error(), 1);
    scene = std::move(*loaded);
  } else {
    auto loaded = detail::loadModelScene(o.config, o.ref, o.machine, o.model, err);
    if (!loaded) return fail(err, loaded.error(), 1);
    scene = std::move(*loaded);
    recipe = DefaultRecipe(scene.get(), o.count, static_cast<uint32_t>(o.seed));
    if (o.aligned) recipe = recipe.WithWarp(core::WarpParams{});
    snap::CoreRecipe c = recipe.Core();
    c.Product.Strength = o.strength;
    if (o.no_product) c.Product.Enabled = false;
    c.Noise = core::SensorNoise{o.noise_read, o.noise_shot, static_cast<uint32_t>(o.noise_seed)};
    recipe = snap::NewRecipe(c.Product, c.Light, c.Noise, c.Defects, c.Scene).WithWarp(recipe.CoreWarp());
  }

  auto warped = o.warp->apply(fs, recipe);
  if (!warped) return fail(err, warped.error(), 2);
  recipe = std::move(*warped);

  if (o.mode == "recipe") {
    snap::Meta meta = NewMeta(scene.get(), recipe);
    std::string target = endsWith(o.out, ".json") || endsWith(o.out, ".gz") ? o.out : common::JoinPath(o.out, "snap.json");
    if (auto st = snap::WriteMeta(target, meta); !st) return fail(err, st.error(), 1);
    auto text = snap::Marshal(meta);
    if (!text) return fail(err, text.error(), 1);
    out << fmt::format("wrote {} ({} bytes)\n", target, text->size());
    return 0;
  }

  if (endsWith(o.out, ".json") || endsWith(o.out, ".gz")) {
    err << "camera: -out must be a folder in image mode\n";
    return 2;
  }
  auto channels = detail::parseChannels(o.channels);
  if (!channels) return fail(err, channels.error(), 2);

  auto result = Render(scene.get(), *channels, o.good, recipe);
  if (!result) return fail(err, result.error(), 1);
  if (auto st = Save(o.out, &*result); !st) return fail(err, st.error(), 1);

  std::string text;
  for (const auto& img : result->Meta.Images) {
    text += fmt::format("wrote {} ({}x{})\n", common::JoinPath(o.out, img.File), img.Width, img.Height);
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  text += fmt::format("snap: {} {}x{} defects={} time={:.3f}s\n", result->Meta.Model.ID, result->Meta.Width,
                      result->Meta.Height, recipe.Defects.size(), secs);
  out << text;
  return 0;
}

}  // namespace quev::camera
