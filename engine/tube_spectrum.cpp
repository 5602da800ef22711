#include "engine/tube_spectrum.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/energy_grid.h"

namespace engine {

namespace {

// Tungsten anode density, g/cm^3.
constexpr double kTungstenDensity = 19.3;
// Electron rest energy m0 c^2, keV.
constexpr double kElectronRestEnergy = 511.0;

// Thomson-Whiddington constant C(V) = C0 + C1 V - C2 V^2 + C3 V^3 - C4 V^4 (keV^2 cm^2/g), the
// fit of the electron range in tungsten used by Tucker.
constexpr double kC0 = 141766.0;
constexpr double kC1 = 12157.0;
constexpr double kC2 = 111.046;
constexpr double kC3 = 0.552536;
constexpr double kC4 = 0.000970158;

// Bremsstrahlung cross-section: voltage factor (A0 + A1 V) times a quartic in x = E/T.
constexpr double kA0 = 0.03658;
constexpr double kA1 = 2.9e-05;
constexpr double kB1 = 5.049;
constexpr double kB2 = 10.847;
constexpr double kB3 = 10.516;
constexpr double kB4 = 3.842;

// Electron energy-loss term S(T) = S1 exp(-s T) + S0.
constexpr double kS0 = 202.41;
constexpr double kS1 = 1036.1;
constexpr double kSlope = 0.04695;

// Characteristic-to-continuum ratio in percent: (sqrt(K0 V - K1) - K2) / K3 above the
// tungsten K edge region.
constexpr double kK0 = 8.79856;
constexpr double kK1 = 595.149;
constexpr double kK2 = 4.55528;
constexpr double kK3 = 4.39928;
// Instantaneous voltage (kV) the electrons must exceed to excite the K lines.
constexpr double kKLineThreshold = 70.0;
// The ratio is given in percent.
constexpr double kPercent = 0.01;

// Tungsten K lines: grid bin and share of the characteristic energy, added in this order
// (K-alpha1 59.5 keV, K-alpha2 58.0 keV, K-beta1 67.0 keV, K-beta2 69.0 keV).
struct KLine {
  int Bin;
  double Share;
};
constexpr KLine kKLines[] = {{119, 0.5048}, {116, 0.2908}, {134, 0.162}, {138, 0.0424}};

// Single-phase full-wave: the tube current grows with the voltage to the power 1.5 and
// saturates once the instantaneous voltage reaches 0.75 of the peak.
constexpr double kSaturationFraction = 0.75;
constexpr double kCurrentExponent = 1.5;

// Step of the electron energy T, keV (the grid step).
constexpr double kElectronStep = 0.5;

// The model takes its powers (V^2, x^3, ...) with the C library's general power function. A
// compiler replaces pow(x, 2) by x * x, which is correctly rounded while the library's power may
// differ from it in the last bit (V = 132 kV * sin 90 deg: 17423.999999969325 against
// 17423.999999969328), so the call goes through a pointer the compiler cannot see through.
double (*volatile const kLibraryPower)(double,
                                       double) = static_cast<double (*)(double, double)>(&std::pow);

double Power(double base, double exponent) {
  return kLibraryPower(base, exponent);
}

// Waveform samples of a rectification: phase angles from .. to in degrees, step.
struct Waveform {
  int From;
  int To;
  int Step;
};
constexpr Waveform WaveformOf(Rectification rectification) {
  switch (rectification) {
    case Rectification::ThreePhase12Peak:
      return {75, 90, 1};  // the ripple between sin 75 deg and the crest
    case Rectification::SinglePhaseFullWave:
      return {2, 90, 2};
    case Rectification::ConstantPotential:
      break;
  }
  return {90, 90, 1};  // the crest only
}

// Parts of a continuum term that depend only on the grid: the quartic in x = E/T for
// E = 0.5 i, T = 0.5 j (i <= j), and (1 + 511/T) and S(T) for T = 0.5 j. They are evaluated by
// exactly the expressions of the term, so the spectrum is bit-identical to evaluating them
// inside the loop; they do not depend on any input, so they are built once per process.
struct GridFactors {
  double Quartic[kBinCount + 1][kBinCount + 1];  // [i][j], j >= i >= 2
  double RelativisticFactor[kBinCount + 1];      // [j]: 1 + 511/T
  double EnergyLoss[kBinCount + 1];              // [j]: S(T)
};

const GridFactors& Factors() {
  static const std::unique_ptr<GridFactors> factors = [] {
    auto f = std::make_unique<GridFactors>();
    for (int j = 2; j <= kBinCount; ++j) {
      const double t = kElectronStep * j;
      f->RelativisticFactor[j] = kElectronRestEnergy / t + 1.0;
      f->EnergyLoss[j] = kS1 * std::exp(-kSlope * t) + kS0;
    }
    for (int i = 2; i <= kBinCount; ++i) {
      const double e = common::BinEnergyKeV(i);
      for (int j = i; j <= kBinCount; ++j) {
        const double x = e / (kElectronStep * j);
        f->Quartic[i][j] =
            1.0 - kB1 * x + kB2 * Power(x, 2) - kB3 * Power(x, 3) + kB4 * Power(x, 4);
      }
    }
    return f;
  }();
  return *factors;
}

}  // namespace

double TargetCotangent(double targetAngleDegrees) {
  return 1.0 / std::tan(targetAngleDegrees * kPi / 180.0);
}

int HighestBin(double kilovolts) {
  return static_cast<int>(std::floor(2.0 * kilovolts));
}

GridArray ComputeTubeSpectrum(const GridArray& muTungsten, double kvp, double targetAngleDegrees,
                              Rectification rectification) {
  GridArray spectrum{};
  GridArray phase_spectrum{};  // the spectrum of one waveform sample
  const GridFactors& grid = Factors();
  const double cot = TargetCotangent(targetAngleDegrees);
  const Waveform wave = WaveformOf(rectification);
  const int samples = (wave.To - wave.From) / wave.Step + 1;

  double depth[kBinCount + 1];  // escape path in cm for T = 0.5 j, this sample
  for (int phase = wave.From; phase <= wave.To; phase += wave.Step) {
    const double sine = std::sin(phase * kPi / 180.0);
    const double v = kvp * sine;

    double weight = 1.0;
    if (rectification == Rectification::SinglePhaseFullWave) {
      weight = Power(std::min(sine / kSaturationFraction, 1.0), kCurrentExponent);
    }

    const double c = kC0 + kC1 * v - kC2 * Power(v, 2) + kC3 * Power(v, 3) - kC4 * Power(v, 4);
    double ratio = 0.0;
    if (v > kKLineThreshold)
      ratio = (std::sqrt(kK0 * v - kK1) - kK2) / kK3;

    const int top = HighestBin(v);  // bins with 0.5 i <= V, also the last T = 0.5 j <= V
    const double voltage_factor = kA0 + kA1 * v;
    for (int j = 2; j <= top; ++j) {
      const double t = kElectronStep * j;
      depth[j] = ((v * v - t * t) / (kTungstenDensity * c)) * cot;
    }

    // Continuum: for each photon energy E, sum over the electron energies T = E ... V.
    for (int i = 2; i <= top; ++i) {
      const double minus_mu = -muTungsten[i];
      const double* quartic = grid.Quartic[i];
      double sum = 0.0;
      for (int j = i; j <= top; ++j) {
        const double cross_section = voltage_factor * quartic[j];
        sum += ((grid.RelativisticFactor[j] * cross_section) / grid.EnergyLoss[j]) *
               std::exp(minus_mu * depth[j]);
      }
      phase_spectrum[i] = sum;
    }

    // Characteristic K lines as a share of this sample's continuum.
    if (v > kKLineThreshold) {
      double total = 0.0;
      for (int i = 2; i <= top; ++i)
        total += phase_spectrum[i];
      const double lines = (total * ratio) * kPercent;
      for (const KLine& line : kKLines) {
        phase_spectrum[line.Bin] = phase_spectrum[line.Bin] + line.Share * lines;
      }
    }

    for (int i = 2; i <= top; ++i) {
      spectrum[i] = spectrum[i] + weight * phase_spectrum[i];
    }
  }

  const int top = HighestBin(kvp);
  for (int i = 2; i <= top; ++i)
    spectrum[i] = spectrum[i] / samples;
  return spectrum;
}

}  // namespace engine
