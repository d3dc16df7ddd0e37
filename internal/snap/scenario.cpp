// Conversions between a scenario and a capture description.
#include "snap/scenario.hpp"

namespace quev::snap {

namespace detail {

void FillStrokeLists(snap::Recipe& r, const std::vector<StrokeEntry>& strokes) {
  r.Defects.clear();
  r.SceneStrokes.clear();
  for (const auto& e : strokes) {
    if (!e.Enabled) continue;
    if (e.GV) r.Defects.push_back(*e.GV);
    if (e.Scene) r.SceneStrokes.push_back(*e.Scene);
  }
}

}  // namespace detail

snap::Meta Scenario::Meta() const {
  snap::Meta m;
  m.Format = std::string(kFormat);
  m.Version = kVersion;
  m.Producer = Producer;
  m.Created = Created;
  m.Note = Note;
  m.Model = Model;
  m.Width = Width;
  m.Height = Height;
  m.Recipe = Recipe;
  detail::FillStrokeLists(m.Recipe, Strokes);
  return m;
}

Scenario ScenarioFromMeta(const Meta& m) {
  Scenario s;
  s.Producer = m.Producer;
  s.Created = m.Created;
  s.Note = m.Note;
  s.Model = m.Model;
  s.Width = m.Width;
  s.Height = m.Height;
  s.Recipe = m.Recipe;
  for (const auto& d : m.Recipe.Defects) s.Strokes.push_back(StrokeEntry{true, false, d, std::nullopt});
  for (const auto& sc : m.Recipe.SceneStrokes) s.Strokes.push_back(StrokeEntry{true, false, std::nullopt, sc});
  detail::FillStrokeLists(s.Recipe, s.Strokes);
  return s;
}

}  // namespace quev::snap
