// The calculator's one record of state, shared by the spectrum engine and both windows.
//
// It exists once per process. Every operation receives it explicitly (SharedState&); there is
// no global instance. All reals are 64-bit. Grid arrays follow the energy grid: index i = 1..300
// stands for the photon energy 0.5*i keV; index 0 exists and is never used.
#pragma once

#include <array>
#include <string>

#include "common/energy_grid.h"

namespace engine {

// The energy grid shared with the simulator (common/energy_grid.h), under the engine's names.
inline constexpr int kBinCount = common::kEnergyBins;
inline constexpr double kBinWidthKeV = common::kBinWidthKeV;
// Optional filter slots 1..3 (slot 0 exists and is never used).
inline constexpr int kFilterSlots = 3;
// Entries 1..1000 of the half-value-layer transmission curve (1000 copper steps at most).
inline constexpr int kTransmissionSteps = 1000;

using GridArray = std::array<double, kBinCount + 1>;

struct SharedState {
  // Shared by the engine and the windows.
  GridArray Spectrum{};       // spectrum under calculation; afterwards the plotted quantity
  double PlotMaximum = 0.0;   // value at the top of the plot frame; 0 = no spectrum on the graph
  int DisplayQuantity = 0;    // 1 photon number, 2 exposure, 3 energy
  int RectificationCode = 0;  // 1 constant potential, 2 three-phase 12-peak, 3 single-phase
  int DrawColorCode = 0;      // palette index of the last spectrum drawn
  int ReferenceState = 0;     // 0 none, 1 requested, 2 reference maximum captured
  double ReferenceMaximum = 0.0;
  int MatchingMode = 0;  // 1 while "Matching to" is checked
  int CursorActive = 0;  // 1 while the cursor readout follows the mouse
  int CursorIndex = 0;   // bin under the cursor, 1..300

  // The optional filter set: slots 1..3.
  int FilterCount = 0;
  std::array<std::string, kFilterSlots + 1> FilterName{};
  std::array<double, kFilterSlots + 1> FilterThickness{};       // cm
  std::array<GridArray, kFilterSlots + 1> FilterAttenuation{};  // 1/cm per bin

  // The engine's own arrays.
  GridArray MuTungsten{};        // linear attenuation coefficient of the anode, 1/cm
  GridArray MuAluminum{};        // 1/cm
  GridArray MuCopper{};          // 1/cm
  GridArray MuAirEnergy{};       // energy-absorption coefficient of air (exposure weight)
  GridArray PhaseSpectrum{};     // spectrum of one waveform sample
  GridArray FilteredSpectrum{};  // filtered photon-number spectrum of a matching trial
  GridArray HvlWork{};           // aluminium search (and copper matching)
  GridArray HvlWorkCu{};         // copper search of the spectrum calculation
  std::array<double, kTransmissionSteps + 1> TransmissionCurve{};  // % exposure after k steps

  // What the last completed calculation left besides the display: its filtered photon-number
  // spectrum (what B_FLUEN.dat holds, before any display conversion) and its tube voltage in kV
  // after the limit. Read by fluencalc for the beam-quality extras.
  GridArray PhotonSpectrum{};
  double TubeVoltage = 0.0;
};

}  // namespace engine
