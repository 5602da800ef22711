// The state of the photon being tracked.
#pragma once

#include <cstdint>

namespace phantomrun {

// Whether the photon has interacted yet: its scores go to the primary or the scattered tallies.
enum class PhotonKind : int32_t {
  Primary = 1,    // has not scattered (yet)
  Scattered = 2,  // scattered at least once, coherently or incoherently
};

struct PhotonState {
  float energy = 0.0f;                 // keV
  float x = 0.0f, y = 0.0f, z = 0.0f;  // cm; z grows away from the focus
  // Flight direction (sinTheta cosPhi, sinTheta sinPhi, cosTheta): theta from the +z axis, phi
  // the azimuth in the x-y plane measured from +x toward +y.
  float cosTheta = 1.0f, sinTheta = 0.0f, cosPhi = 1.0f, sinPhi = 0.0f;
  float weight = 1.0f;  // lead transmission factor, multiplies every score
  PhotonKind kind = PhotonKind::Primary;
};

}  // namespace phantomrun
