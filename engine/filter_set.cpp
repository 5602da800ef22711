/*
 * Fills filter slots in order from slot 1, leaving slot 0 unused; Clear empties every slot.
 */
#include "engine/filter_set.h"

#include <utility>

namespace engine {

bool FilterSet::Add(OptionalFilter filter) {
  if (Full())
    return false;
  ++count_;
  slots_[static_cast<std::size_t>(count_)] = std::move(filter);
  return true;
}

void FilterSet::Clear() {
  count_ = 0;
  slots_ = {};
}

}  // namespace engine
