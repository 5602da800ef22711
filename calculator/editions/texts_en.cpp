// The English edition's file texts and failure wording.
#include "calculator/editions/texts.h"

namespace editions {

namespace {

using R = engine::FailureReason;

// Builds the English wording reason by reason. A reason never passed to set keeps an empty string,
// which Fill turns into an empty message.
FailureWording EnglishFailures() {
  FailureWording w;
  auto set = [&w](R reason, const char* text) {
    w.Reasons[static_cast<std::size_t>(reason)] = text;
  };
  set(R::FileCannotBeOpened, "{file}: cannot be opened");
  set(R::FileCannotBeRead, "{file}: cannot be read");
  set(R::FileIsEmpty, "{file}: the file is empty");
  set(R::TableEndsEarly, "{file}: ends after {count} numbers; 1500 (300 rows of 5) are needed");
  set(R::TableItemNotANumber, "{file}, line {line}: '{text}' is not a number");
  set(R::MaterialEndsBeforeDensity, "{file}: ends before the density");
  set(R::MaterialDensityNotANumber, "{file}, line {line}: the density '{text}' is not a number");
  set(R::MaterialDensityNegative, "{file}, line {line}: the density is negative");
  set(R::MaterialEndsBeforeRowCount, "{file}: ends before the number of rows");
  set(R::MaterialRowCountNotANumber,
      "{file}, line {line}: the number of energy rows '{text}' is not a number");
  set(R::MaterialRowCountOutOfRange,
      "{file}, line {line}: the number of energy rows must be a whole number from 2 to {count}");
  set(R::MaterialEndsInRow, "{file}: announces {count} energy rows but ends in row {row}");
  set(R::MaterialValueNotANumber,
      "{file}, line {line}: the {column} of energy row {row} '{text}' is not a number");
  set(R::MaterialValueNotPositive, "{file}, line {line}: the {column} must be greater than zero");
  set(R::MaterialEnergyDecreases, "{file}, line {line}: the energy decreases from the row before");
  set(R::MaterialFirstEnergyTooHigh,
      "{file}, line {line}: the first energy must be at most 0.001 MeV");
  set(R::MaterialLastEnergyTooLow, "{file}, line {line}: the last energy must be above 0.150 MeV");
  set(R::TargetAngleNotFinite, "Target angle '{text}' is not a finite number");
  set(R::TargetAngleTangentZero,
      "Target angle '{text}': its tangent is zero, so the electrons' escape path is undefined");
  set(R::InherentFilterNotFinite, "Inherent filtration '{text}' is not a finite number");
  set(R::AluminumFilterNotFinite, "Added filter (Al) '{text}' is not a finite number");
  set(R::CopperFilterNotFinite, "Added filter (Cu) '{text}' is not a finite number");
  set(R::OptionalFilterThicknessNotFinite,
      "Optional filter ({count}) has a thickness that is not finite");
  set(R::MeasuredHvlNotFinite, "Measured HVL '{text}' is not a finite number");
  set(R::SpectrumOutOfRange,
      "The target angle or the filtration gives a spectrum out of the number range; "
      "B_FLUEN.dat was not written");
  set(R::NoPhotonPassesFiltration,
      "No photon passes the filtration (the spectrum is zero); B_FLUEN.dat was not written");
  set(R::TubeSpectrumOutOfRange,
      "The target angle gives a spectrum out of the number range; no spectrum");
  set(R::NoHvlAtTypedFiltration,
      "No HVL can be computed at the typed inherent filtration; nothing to match");
  set(R::AluminumHvlUnreachable,
      "The measured HVL {text} mm Al cannot be reached: no inherent filtration that the model can "
      "compute gives it");
  set(R::CopperHvlUnreachable,
      "The measured HVL {text} mm Cu cannot be reached: no inherent filtration that the model can "
      "compute gives it");
  // The replacement names the file and the system's reason itself.
  set(R::FileNotReplaced, "{detail}");
  // Indexed by Failure::Column from 0 to 5. A column of 3 fills {column} with "photoelectric
  // coefficient", and any column outside 0 to 5 leaves it empty.
  w.ValueNames = {
      "energy",      "coherent coefficient", "incoherent coefficient", "photoelectric coefficient",
      "fifth value", "sixth value"};
  // DescribeFailure adds this after a newline when the failure's LookedIn is set and ShippedCopyIn
  // is empty, with {file} cut to its bare name. File "data/Al.ele" with LookedIn "data" gives
  // "Looked for Al.ele in data".
  w.LookedIn = "Looked for {file} in {lookedin}";
  // Chosen instead of LookedIn when ShippedCopyIn is not empty; an empty text here would drop the
  // second line in that case.
  w.LookedInWithShippedCopy = "Looked for {file} in {lookedin}; the shipped copy is in {shipped}";
  return w;
}

}  // namespace

// Built once on the first call, like English(); the English edition's Texts pointer refers to this
// object.
const EditionTexts& EnglishTexts() {
  static const EditionTexts texts = [] {
    EditionTexts t{};
    t.Code = "en";
    engine::ExchangeHeaderLabels& h = t.Header;
    // Entry 0 stays empty. Entries 1 to 3 name the same methods as the Option7, Option8 and
    // Option9 captions, with the single-phase one written out as full-wave.
    h.Rectification = {"", " Constant potential", " 3-phase 12-peaks", " Single-phase full-wave"};
    h.TubeVoltagePrefix = " Tube voltage = ";
    h.TubeVoltageSuffix = " kV";
    h.TargetAnglePrefix = " Target angle = ";
    h.TargetAngleSuffix = " degree";
    h.InherentPrefix = " Inherent filtration = ";
    h.InherentSuffix = " mmAl";
    h.AluminumPrefix = " Added filter (Al) = ";
    h.AluminumSuffix = " mm";
    h.CopperPrefix = " Added filter (Cu) = ";
    h.CopperSuffix = " mm";
    // The prefixes are numbered (1) to (3) after an empty entry 0, matching the three optional
    // filters that Label1(3) offers.
    h.OptionalPrefix = {
        "", " Optional filter (1) = ", " Optional filter (2) = ", " Optional filter (3) = "};
    h.OptionalSeparator = " : ";
    h.OptionalSuffix = " mm";
    // Off for this edition, whose header labels above are all ASCII text.
    h.ShiftJis = false;
    // The wording built by EnglishFailures is stored in this static and never changes afterwards.
    t.Failures = EnglishFailures();
    return t;
  }();
  return texts;
}

}  // namespace editions
