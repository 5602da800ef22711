// Failures of the engine as values: what went wrong (a reason) and the details a message needs
// (the file, the line, the offending text). The engine words nothing; each edition words the
// reasons in its own language (calculator/editions/texts.h).
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace engine {

enum class FailureReason {
  // Any input file.
  FileCannotBeOpened,  // File
  FileCannotBeRead,    // File
  FileIsEmpty,         // File
  // The attenuation table Mus-KV.dat.
  TableEndsEarly,       // File, Count: the numbers read
  TableItemNotANumber,  // File, Line, Text
  // Material attenuation files.
  MaterialEndsBeforeDensity,   // File
  MaterialDensityNotANumber,   // File, Line, Text
  MaterialDensityNegative,     // File, Line
  MaterialEndsBeforeRowCount,  // File
  MaterialRowCountNotANumber,  // File, Line, Text
  MaterialRowCountOutOfRange,  // File, Line, Count: the largest number of rows
  MaterialEndsInRow,           // File, Count: the rows announced, Row
  MaterialValueNotANumber,     // File, Line, Text, Row, Column
  MaterialValueNotPositive,    // File, Line, Column
  MaterialEnergyDecreases,     // File, Line
  MaterialFirstEnergyTooHigh,  // File, Line
  MaterialLastEnergyTooLow,    // File, Line
  // Irradiation conditions that would make the model undefined.
  TargetAngleNotFinite,              // Text
  TargetAngleTangentZero,            // Text
  InherentFilterNotFinite,           // Text
  AluminumFilterNotFinite,           // Text
  CopperFilterNotFinite,             // Text
  OptionalFilterThicknessNotFinite,  // Count: the filter slot
  MeasuredHvlNotFinite,              // Text
  // The spectrum calculation.
  SpectrumOutOfRange,
  NoPhotonPassesFiltration,
  // The half-value-layer matching.
  TubeSpectrumOutOfRange,
  NoHvlAtTypedFiltration,
  AluminumHvlUnreachable,  // Text: the measured HVL as typed
  CopperHvlUnreachable,    // Text: the measured HVL as typed
  // Writing the exchange file.
  FileNotReplaced,  // File, Detail: what the file system reported, naming the file
};

// Number of reasons, for the wording tables.
inline constexpr int kFailureReasonCount = static_cast<int>(FailureReason::FileNotReplaced) + 1;

struct Failure {
  FailureReason Reason{};
  std::string File{};    // the file concerned
  int Line = 0;          // its line, counted from 1
  std::string Text{};    // the offending text, as read or typed
  int Count = 0;         // a number the reason names (see the reason)
  int Row = 0;           // energy row of a material file
  int Column = 0;        // value of an energy row: 0 energy ... 5 the sixth value
  std::string Detail{};  // what the operating system reported
  // For a file that cannot be opened: the folder it was looked for in, and the folder of the
  // shipped copy of that file (empty when there is none).
  std::string LookedIn{};
  std::string ShippedCopyIn{};
};

// A value or the failure that stands in its place.
template <typename T>
class Outcome {
 public:
  Outcome(T value) : held_(std::move(value)) {}
  Outcome(Failure failure) : held_(std::move(failure)) {}

  bool Ok() const { return held_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  const T& Value() const& { return std::get<0>(held_); }
  T& Value() & { return std::get<0>(held_); }
  T&& Value() && { return std::get<0>(std::move(held_)); }
  const Failure& Problem() const { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

}  // namespace engine
