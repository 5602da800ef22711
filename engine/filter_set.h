// The optional filters: up to three materials of any kind, each with a thickness, that the
// calculation applies besides the inherent, aluminium and copper filtration.
#pragma once

#include <array>
#include <string>

#include "engine/grid.h"

namespace engine {

// Slots 1 ... 3: the calculator offers three optional filters.
inline constexpr int kFilterSlots = 3;

struct OptionalFilter {
  std::string Name;         // material name, line 1 of its material file
  double Thickness = 0.0;   // cm
  GridArray Attenuation{};  // linear attenuation coefficient per bin, 1/cm
};

// Slots fill in the order 1, 2, 3. An empty slot holds the empty name, thickness 0 and
// attenuation 0, so that it attenuates nothing and the exchange file lists it as empty.
class FilterSet {
 public:
  int Count() const { return count_; }
  bool Full() const { return count_ == kFilterSlots; }
  // Slot k = 1 ... 3.
  const OptionalFilter& Slot(int k) const { return slots_[static_cast<std::size_t>(k)]; }

  // Stores the filter in the next free slot; false (nothing stored) when all three are taken.
  bool Add(OptionalFilter filter);
  // Empties every slot.
  void Clear();

 private:
  int count_ = 0;
  std::array<OptionalFilter, kFilterSlots + 1> slots_{};  // [0] unused
};

}  // namespace engine
