// A tube spectrum as the Python class Spectrum holds it: the conditions as the calculator's
// boxes would hold them (texts, so that the exchange file's header is the one the window and
// fluencalc write), the optional filters, and the calculated beam, computed when first asked for
// and shared with the numpy arrays handed out, which keep it alive.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/attenuation_table.h"
#include "engine/beam_quality.h"
#include "engine/calculation.h"
#include "engine/filter_set.h"
#include "engine/filtration.h"

namespace xray_python {

// What one calculation gives. The exposure and energy spectra and the figures beyond the first
// HVLs are computed on the first request only, so that a spectrum with its HVLs costs what the
// engine's calculation costs.
struct CalculatedBeam {
  engine::IrradiationConditions Conditions;
  engine::SpectrumResult Result;  // in photon number
  std::shared_ptr<const engine::Coefficients> Coefficients;
  mutable std::optional<engine::GridArray> Exposure;
  mutable std::optional<engine::GridArray> Energy;
  mutable std::optional<engine::BeamQualityFigures> Quality;

  const engine::GridArray& InQuantity(engine::DisplayQuantity quantity) const;
  const engine::BeamQualityFigures& Figures() const;
};

class SpectrumModel {
 public:
  // Raises DataFileError when the folder holds no readable Mus-KV.dat.
  SpectrumModel(engine::TypedConditions typed, engine::Rectification rectification,
                const std::string& dataFolder);

  // Adds `mm` of aluminium or copper to the added filter of that metal.
  void AddMetal(engine::Absorber metal, double mm);
  // Reads a material file (a path, or a name in the data folder) into the next optional slot.
  void AddMaterial(const std::string& file, double mm);
  // Searches the inherent filtration that gives the measured HVL (mm Al or mm Cu, as typed) and
  // takes it as the inherent filtration, as the window's "Matching to" does. Returns it in mm.
  double MatchInherent(engine::Absorber absorber, const std::string& measuredText);

  // The calculated beam, computed now when the conditions changed since.
  std::shared_ptr<const CalculatedBeam> Beam() const;
  // The conditions as read (numbers, after the voltage limit), without calculating.
  engine::IrradiationConditions Conditions() const;

  const engine::TypedConditions& Typed() const { return typed_; }
  engine::Rectification RectificationMethod() const { return rectification_; }
  const engine::FilterSet& Filters() const { return filters_; }
  const std::string& DataFolder() const { return data_; }

 private:
  engine::TypedConditions typed_;
  engine::Rectification rectification_;
  engine::FilterSet filters_;
  std::string data_;
  std::shared_ptr<const engine::Coefficients> coefficients_;
  mutable std::shared_ptr<const CalculatedBeam> beam_;
};

// The bytes of the exchange file of the spectrum's beam, with the header of `edition` ("en" or
// "ja"): what write_exchange writes and what a run takes as its source.
std::string ExchangeBytes(const SpectrumModel& spectrum, const std::string& edition);

// The attenuation table of a folder, read once and kept while the file stays as it was.
std::shared_ptr<const engine::Coefficients> TableOf(const std::string& dataFolder);

}  // namespace xray_python
