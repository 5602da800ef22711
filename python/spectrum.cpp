/*
 * Computes tube spectra for the Python module. TableOf loads the attenuation table once per file
 * and reloads it only when the file's write time or size changes. SpectrumModel holds the typed
 * condition texts, the optional filters and the shared table. AddMetal, AddMaterial and
 * MatchInherent change them and drop the cached beam. Beam() recalculates lazily and stores the
 * photon-number spectrum. CalculatedBeam derives exposure, energy and beam-quality figures on
 * first request and keeps them. ExchangeBytes formats a beam with the header texts of the chosen
 * edition.
 */
#include "python/spectrum.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "calculator/editions/texts.h"
#include "engine/exchange_file.h"
#include "engine/material_file.h"
#include "engine/number_format.h"
#include "engine/text_number.h"
#include "python/errors.h"

namespace xray_python {

namespace fs = std::filesystem;

namespace {

// Typed millimetres to the centimetres the model works in.
constexpr double kCmPerMm = 0.1;

// Write time and size of the file when it was loaded; a change to either forces a reload.
struct CachedTable {
  fs::file_time_type Written;
  std::uintmax_t Size = 0;
  std::shared_ptr<const engine::Coefficients> Table;
};

}  // namespace

std::shared_ptr<const engine::Coefficients> TableOf(const std::string& dataFolder) {
  // Guarded by the interpreter lock: every caller holds it.
  static auto* cache = new std::map<std::string, CachedTable>();
  const std::string file = (fs::path(dataFolder) / engine::kAttenuationTableFile).string();
  std::error_code error;
  const fs::path key = fs::absolute(file, error);
  const fs::file_time_type written = fs::last_write_time(file, error);
  // When the write time cannot be read, error is set and the size is skipped. The cache is then
  // bypassed, and the loader below reports the problem.
  const std::uintmax_t size = error ? 0 : fs::file_size(file, error);
  if (!error) {
    const auto found = cache->find(key.string());
    // A stale entry is not returned; it is overwritten after the reload below.
    if (found != cache->end() && found->second.Written == written && found->second.Size == size)
      return found->second.Table;
  }
  engine::Outcome<engine::Coefficients> table = engine::LoadAttenuationTableFrom(file);
  if (!table)
    Raise(table.Problem());
  // Shared, so models and beams keep their table alive after a newer load replaces the cache
  // entry.
  auto shared = std::make_shared<const engine::Coefficients>(std::move(table).Value());
  if (!error)
    (*cache)[key.string()] = {written, size, shared};
  return shared;
}

const engine::GridArray& CalculatedBeam::InQuantity(engine::DisplayQuantity quantity) const {
  // Exposure has its own slot, and every other quantity except photon number shares Energy. Photon
  // number is returned directly from the stored result.
  std::optional<engine::GridArray>& held =
      quantity == engine::DisplayQuantity::Exposure ? Exposure : Energy;
  if (quantity == engine::DisplayQuantity::PhotonNumber)
    return Result.Photons;
  if (!held)
    held =
        engine::ToDisplayQuantity(*Coefficients, Result.Photons, quantity, Conditions.TubeVoltage);
  return *held;
}

const engine::BeamQualityFigures& CalculatedBeam::Figures() const {
  if (!Quality)
    Quality =
        engine::ComputeBeamQualityFigures(*Coefficients, Result.Photons, Conditions.TubeVoltage,
                                          Result.HvlAluminumMm, Result.HvlCopperMm);
  return *Quality;
}

SpectrumModel::SpectrumModel(engine::TypedConditions typed, engine::Rectification rectification,
                             const std::string& dataFolder)
    : typed_(std::move(typed)),
      rectification_(rectification),
      data_(dataFolder),
      coefficients_(TableOf(dataFolder)) {}

void SpectrumModel::AddMetal(engine::Absorber metal, double mm) {
  // The filter is kept as text. For example, "0.5" plus 1.0 mm becomes the text of 1.5, and
  // dropping the beam makes the next Beam() recalculate.
  std::string& text =
      metal == engine::Absorber::Aluminum ? typed_.AluminumFilter : typed_.CopperFilter;
  text = engine::NumberToText(engine::TextToNumber(text) + mm);
  beam_.reset();
}

void SpectrumModel::AddMaterial(const std::string& file, double mm) {
  // Checked before the file is read, so a fourth filter fails as an input error even when its file
  // is bad.
  if (filters_.Full())
    RaiseInput("the calculation takes at most three optional filters (" + file +
               " would be the fourth)");
  // A path as given when it names a file, else a file of the data folder (e.g. "PMMA.mix").
  std::error_code error;
  std::string path = file;
  // A relative name that does not exist as given is looked for in the data folder; a missing
  // absolute path is kept, so the read fails naming it.
  if (!fs::exists(path, error) && !fs::path(file).is_absolute())
    path = (fs::path(data_) / file).string();
  const engine::Outcome<engine::MaterialFile> material = engine::ReadMaterialFile(path);
  if (!material)
    Raise(material.Problem());
  filters_.Add(
      {material.Value().Name, mm * kCmPerMm, engine::OptionalFilterAttenuation(material.Value())});
  beam_.reset();
}

double SpectrumModel::MatchInherent(engine::Absorber absorber, const std::string& measuredText) {
  const engine::IrradiationConditions conditions = Conditions();
  const engine::Outcome<engine::MatchedFiltration> matched =
      engine::MatchInherentFiltration(conditions, filters_, *coefficients_, absorber, measuredText);
  if (!matched)
    Raise(matched.Problem());
  // As the window: the limited voltage text and the matched filtration, in the box's pattern,
  // become the typed conditions of the calculation that follows.
  typed_ = conditions.Texts;
  // Without a matched thickness, the inherent filter text stays as conditions.Texts gives it.
  if (matched.Value().InherentFilterMm)
    typed_.InherentFilter = engine::MatchedFiltrationText(*matched.Value().InherentFilterMm);
  beam_.reset();
  // Returns the number as the stored text reads, which is the value later calculations use.
  return engine::TextToNumber(typed_.InherentFilter);
}

engine::IrradiationConditions SpectrumModel::Conditions() const {
  return engine::ReadConditions(typed_, rectification_);
}

std::shared_ptr<const CalculatedBeam> SpectrumModel::Beam() const {
  // The beam is stored only after a successful calculation; Raise throws before the assignment, so
  // the next call retries.
  if (beam_)
    return beam_;
  auto beam = std::make_shared<CalculatedBeam>();
  beam->Conditions = Conditions();
  beam->Coefficients = coefficients_;
  engine::Outcome<engine::SpectrumResult> outcome = engine::CalculateSpectrum(
      beam->Conditions, filters_, *coefficients_, engine::DisplayQuantity::PhotonNumber);
  if (!outcome)
    Raise(outcome.Problem());
  beam->Result = std::move(outcome).Value();
  beam_ = std::move(beam);
  return beam_;
}

std::string ExchangeBytes(const SpectrumModel& spectrum, const std::string& edition) {
  const std::shared_ptr<const CalculatedBeam> beam = spectrum.Beam();
  const editions::EditionTexts& texts =
      edition == "ja" ? editions::JapaneseTexts() : editions::EnglishTexts();
  return engine::FormatExchangeFile(
      engine::BuildExchangeHeader(texts.Header, beam->Conditions, spectrum.Filters()),
      beam->Result.Photons, beam->Result.PhotonSum, beam->Result.PhotonPeak);
}

}  // namespace xray_python
