// Default configuration, validation and the reference-machine override.
#include "config/config.hpp"

#include "common/format.hpp"
#include "common/path.hpp"
#include "common/utf8.hpp"

namespace quev::config {
namespace {

Machine ReferenceMachine(std::string_view root) {
  return Machine{std::string(kReferenceName), std::string(kReferenceAddress), common::JoinPath(root, "FM1"),
                 common::JoinPath(root, "FM2"), common::JoinPath(root, "BM")};
}

}  // namespace

Config Default(std::string_view root) {
  Config cfg;
  cfg.Machines.push_back(ReferenceMachine(root));
  cfg.Active = std::string(kReferenceName);
  return cfg;
}

common::Status Validate(const Config& cfg) {
  if (cfg.Machines.empty()) return common::Fail(common::Error("no machines configured"));
  for (size_t i = 0; i < cfg.Machines.size(); ++i) {
    std::string_view name = common::Trim(cfg.Machines[i].Name);
    if (name.empty()) return common::Fail(common::Errorf("machine {} has an empty name", i + 1));
    for (size_t j = 0; j < i; ++j) {
      if (common::EqualFold(common::Trim(cfg.Machines[j].Name), name)) {
        return common::Fail(common::Errorf("duplicate machine name {}", common::Quote(name)));
      }
    }
  }
  return {};
}

void UpsertReference(Config& cfg, std::string_view root) {
  Machine ref = ReferenceMachine(root);
  bool replaced = false;
  for (Machine& m : cfg.Machines) {
    if (common::EqualFold(m.Name, kReferenceName)) {
      m = ref;
      replaced = true;
      break;
    }
  }
  if (!replaced) cfg.Machines.push_back(std::move(ref));
  cfg.Active = std::string(kReferenceName);
}

size_t ActiveIndex(const Config& cfg) {
  for (size_t i = 0; i < cfg.Machines.size(); ++i) {
    if (cfg.Machines[i].Name == cfg.Active) return i;
  }
  return 0;
}

std::string HostPath(const Machine& m, std::string_view host) {
  if (host == "FM1") return m.FM1;
  if (host == "FM2") return m.FM2;
  if (host == "BM") return m.BM;
  return {};
}

}  // namespace quev::config
