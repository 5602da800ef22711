// The calculator's own state: the choices made in the main window, the optional filters, the
// loaded attenuation table and what the graph and its cursor show. The spectrum engine never
// sees this record; the window logic hands it the values it needs.
#pragma once

#include <memory>

#include "engine/attenuation_table.h"
#include "engine/filter_set.h"
#include "engine/filtration.h"
#include "engine/grid.h"
#include "engine/tube_spectrum.h"

namespace calculator {

// The reference spectrum: requested with the reference check box, captured by the next
// spectrum drawn, whose maximum then scales every later spectrum until Clear, Reset.
enum class ReferenceState { None, Requested, Captured };

struct CalculatorState {
  // Choices of the option groups.
  engine::Rectification Rectification = engine::Rectification::ConstantPotential;
  engine::DisplayQuantity Quantity = engine::DisplayQuantity::PhotonNumber;
  // The optional filters set in the filter dialog.
  engine::FilterSet Filters;
  // The attenuation table, loaded by the start-up.
  std::unique_ptr<const engine::Coefficients> Coefficients;

  // The graph: the last spectrum in the display quantity (emptied when a calculation starts)
  // and the value at the top of the plot frame; 0 means that no spectrum is on the graph.
  engine::GridArray Spectrum{};
  double PlotMaximum = 0.0;
  int DrawColorCode = 0;  // palette index of the last spectrum drawn
  ReferenceState Reference = ReferenceState::None;
  double ReferenceMaximum = 0.0;

  bool MatchingMode = false;  // while "Matching to" is checked
  bool CursorActive = false;  // while the cursor readout follows the mouse
  int CursorIndex = 0;        // bin under the cursor, 1 ... 300
};

}  // namespace calculator
