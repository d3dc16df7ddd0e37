// Model entry and model reference conversions.
#include "model/ref.hpp"

namespace quev::model {

snap::ModelRef Ref(const ModelInfo& m) {
  return snap::ModelRef{m.ID, m.Host, m.Model, m.Side, m.Version, m.Metal, m.SR, m.Open, m.Median};
}

ModelInfo InfoFromRef(const snap::ModelRef& r) {
  ModelInfo m;
  m.ID = r.ID;
  m.Host = r.Host;
  m.Model = r.Model;
  m.Side = r.Side;
  m.Version = r.Version;
  m.Metal = r.Metal;
  m.SR = r.SR;
  m.Open = r.Open;
  m.Median = r.Median;
  return m;
}

}  // namespace quev::model
