#include "calculator/tests/scripted_window.h"

#include <algorithm>
#include <cstdlib>

namespace calculator::testing {

EngineProcedures ScriptedEngine::Procedures() {
  EngineProcedures p;
  p.LoadAttenuationTable = [this](engine::SharedState&, std::string& error) {
    if (!LoadSucceeds) {
      error = "Mus-KV.dat: cannot open the file";
    }
    return LoadSucceeds;
  };
  p.CalculateSpectrum = [this](engine::SharedState& state, engine::WindowPort& port) {
    ++Calculations;
    state.PlotMaximum = 0.0;
    for (int i = 1; i <= engine::kBinCount; ++i) {
      state.Spectrum[i] = NextSpectrum[i];
      state.PlotMaximum = std::max(state.PlotMaximum, NextSpectrum[i]);
    }
    port.ProcessPendingEvents();
    if (CalculationFailure == Failure::BeforePlot) {
      port.ReportFailure("B_FLUEN.dat: cannot write the file");
      return false;
    }
    port.PlotSpectrum(state);
    if (CalculationFailure == Failure::AfterPlot) {
      port.ReportFailure("the half-value layer lies beyond the search range");
      return false;
    }
    port.SetText("Text9", "2.345");
    port.SetText("Text8", "0.123");
    return true;
  };
  auto match = [this, calculate = p.CalculateSpectrum](engine::SharedState& state,
                                                       engine::WindowPort& port) {
    if (!MatchReaches) {
      port.ReportFailure("the measured HVL " + port.Text("Text13") + " cannot be reached");
      return false;
    }
    port.SetText("Text2", "1.234");
    port.ProcessPendingEvents();
    return calculate(state, port);
  };
  p.MatchHvlAluminum = [this, match](engine::SharedState& state, engine::WindowPort& port) {
    ++AluminumMatches;
    return match(state, port);
  };
  p.MatchHvlCopper = [this, match](engine::SharedState& state, engine::WindowPort& port) {
    ++CopperMatches;
    return match(state, port);
  };
  p.ReadMaterialName = [this](const std::string& file, std::string& name, std::string& error) {
    auto it = Materials.find(file);
    if (it == Materials.end()) {
      error = file + ": cannot open the file";
      return false;
    }
    name = it->second.Name;
    return true;
  };
  p.ReadMaterialFile = [this](const std::string& file, engine::MaterialFile& material,
                              std::string& error) {
    auto it = Materials.find(file);
    if (it == Materials.end()) {
      error = file + ", line 5: energies must not decrease";
      return false;
    }
    material = it->second;
    return true;
  };
  p.StoreOptionalFilter = [](engine::SharedState& state, const engine::MaterialFile& material,
                             int slot) {
    for (int i = 1; i <= engine::kBinCount; ++i) {
      state.FilterAttenuation[slot][i] = material.Density;
    }
  };
  return p;
}

engine::GridArray Tent(double peak, int peakBin) {
  engine::GridArray spectrum{};
  for (int i = 1; i <= engine::kBinCount; ++i) {
    spectrum[i] = std::max(0.0, peak * (1.0 - std::abs(i - peakBin) / 100.0));
  }
  return spectrum;
}

engine::MaterialFile Material(const std::string& name) {
  engine::MaterialFile material;
  material.Name = name;
  material.Density = 2.7;
  return material;
}

}  // namespace calculator::testing
