// A study: everything a seeded run needs to know about its source, geometry, receptor and
// regions, as plain values. The study file (study_file.h) fills it; the checks here decide
// whether it can score anything before any work is done.
//
// Coordinates, in cm: the point source sits at the origin and the beam axis runs along +z; the
// receptor plane lies at z = sourceToReceptor. x and y are measured from the beam axis. The slab
// is centred on the axis; its exit face lies airGap before the receptor. VOIs give their depth
// from the slab's entrance face (0 to the slab's thickness), ROIs their place on the receptor.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace phantomrun::study {

enum class SpectrumKind { ExchangeFile, Csv, Mono };
// How a two-column spectrum states its energies: each bin by its centre or by its lower edge
// (the bin then stands for the middle between its lower edge and the next bin's).
enum class CsvEnergies { Centres, LowerEdges };
// Photon directions: as the described run draws them (the angle across x and across y each
// uniform within the field), or isotropic within the collimated rectangle.
enum class Directions { Described, Isotropic };
enum class LeadCover { None, Half, Whole };
// What the receptor scores per crossing: the energy reaching its plane, the energy absorbed in
// its detector layer, or the photons (those interacting in the layer when it has one).
enum class ReceptorQuantity { Energy, AbsorbedEnergy, Counts };

struct Interval {
  double low = 0.0;
  double high = 0.0;
};

// A rectangle on the receptor (ROI) or a box in the slab (VOI; z is the depth in the slab).
struct Region {
  std::string name;
  bool inSlab = false;
  Interval x, y, z;
};

struct Study {
  // [run]
  double histories = 1.0e6;
  uint64_t seed = 1;
  std::string result = "Study.dat";
  std::optional<int32_t> threads;  // every usable core when absent

  // [source]
  SpectrumKind spectrum = SpectrumKind::ExchangeFile;
  std::string spectrumFile = "B_FLUEN.dat";  // exchange file or CSV
  // Given by the key, or else by the CSV's header line ("lower edge" or "centre").
  std::optional<CsvEnergies> csvEnergies;
  double energyKeV = 0.0;  // mono-energetic source
  double sourceToReceptor = 100.0;
  double fieldWidth = 30.0;   // across x, at the receptor
  double fieldHeight = 30.0;  // across y, at the receptor
  double fieldOffsetX = 0.0;  // centre of the field at the receptor, from the axis
  double fieldOffsetY = 0.0;
  Directions directions = Directions::Described;

  // [slab]
  std::string material = "Water";  // reads STEM.mix (or STEM.ele) and STEM.xfs
  double slabWidth = 40.0;         // across x
  double slabLength = 40.0;        // across y
  double thickness = 10.0;
  double airGap = 0.0;  // from the slab's exit face to the receptor

  // [surroundings]: the material between source, slab and receptor; empty for vacuum.
  std::string surroundings;

  // [lead]: a sheet at the slab's entrance face that weights the photons entering under it.
  LeadCover leadCover = LeadCover::Half;
  double leadThickness = 1.0;  // mm
  std::string leadMaterial = "Pb";

  // [receptor]: the grid of the energy map at the receptor plane, centred on the axis.
  double receptorWidth = 40.0;
  double receptorHeight = 40.0;
  double pixel = 0.2;
  ReceptorQuantity quantity = ReceptorQuantity::Energy;
  std::string layerMaterial;    // the detector layer's material file; empty for none
  double layerThickness = 0.0;  // mm
  double layerDensity = 0.0;    // g/cm3; 0 for the material file's

  std::vector<Region> regions;  // in the order of the file

  // Where each key came from, for messages: "study.toml, line 12" or "--set".
  std::map<std::string, std::string> origins;

  // Derived positions along the axis.
  double slabExit() const { return sourceToReceptor - airGap; }
  double slabEntrance() const { return slabExit() - thickness; }
};

// A reason why a study cannot run, naming its key.
struct StudyProblem {
  std::string key;
  std::string text;
};

// The first contradiction or a study that could score nothing: a field that misses the slab or
// the receptor, a region outside the slab or the receptor, a source inside the slab.
std::optional<StudyProblem> checkStudy(const Study& study);

// "origin: key: text", with the origin of the key as recorded in the study.
std::string describeProblem(const Study& study, const StudyProblem& problem);

// Every key of a study as the run resolved it (defaults included), with its unit: a number, or a
// text when `isText`.
struct ResolvedParameter {
  std::string key;
  bool isText = false;
  double number = 0.0;
  std::string text;
  std::string unit;  // empty for texts and pure numbers
};
std::vector<ResolvedParameter> resolvedParameters(const Study& study);

// Whether the study is the described run's geometry: an exchange-file spectrum, a 40 x 40 cm
// water slab with its exit on the receptor, nothing around it, the lead sheet over half the field
// (or none), a square field centred on the axis, the described directions, a receptor grid of
// 200 x 200 cells of 0.2 cm and no regions. Such a study runs exactly as the seeded run of the
// same parameters.
bool isDescribedGeometry(const Study& study);

}  // namespace phantomrun::study
