// REFERENCE VALUES FOR CHECKING ONLY. The numbers below are copied from the published NIST
// tables of X-ray mass attenuation coefficients and mass energy-absorption coefficients
// (J. H. Hubbell and S. M. Seltzer, NISTIR 5632) and from published K and L absorption edge
// energies. They are independent of the generator and never used to make the data files. The
// data tests and the validation report (tools/validation) both read them from here.
#pragma once

#include <vector>

namespace datafiles {

struct Reference {
  double energyKeV;
  double value;  // mu/rho or mu_en/rho, cm^2/g
};

// NIST mass attenuation coefficients mu/rho (cm^2/g), reference values.
inline const std::vector<Reference> kNistWater = {
    {10, 5.329},  {15, 1.673},  {20, 0.8096}, {30, 0.3756},  {40, 0.2683},
    {50, 0.2269}, {60, 0.2059}, {80, 0.1837}, {100, 0.1707}, {150, 0.1505}};
inline const std::vector<Reference> kNistAluminium = {
    {10, 26.23},  {15, 7.955},  {20, 3.441},  {30, 1.128},   {40, 0.5685},
    {50, 0.3681}, {60, 0.2778}, {80, 0.2018}, {100, 0.1704}, {150, 0.1378}};
inline const std::vector<Reference> kNistCopper = {
    {10, 215.9}, {15, 74.05}, {20, 33.79},  {30, 10.92},   {40, 4.862},
    {50, 2.613}, {60, 1.593}, {80, 0.7630}, {100, 0.4584}, {150, 0.2217}};
inline const std::vector<Reference> kNistTungsten = {{10, 96.91}, {20, 65.73},  {30, 22.73},
                                                     {40, 10.67}, {50, 5.949},  {60, 3.713},
                                                     {80, 7.810}, {100, 4.438}, {150, 1.581}};
inline const std::vector<Reference> kNistLead = {
    {10, 130.6}, {15, 111.6}, {20, 86.36}, {30, 30.32},  {40, 14.36},
    {50, 8.041}, {60, 5.021}, {80, 2.419}, {100, 5.549}, {150, 2.014}};
// Lead just below and just above its K edge (88.0045 keV), reference values.
inline constexpr double kNistLeadBelowK = 1.910;
inline constexpr double kNistLeadAboveK = 7.683;
// NIST mass energy-absorption coefficients mu_en/rho of dry air (cm^2/g), reference values.
inline const std::vector<Reference> kNistAirEnergyAbsorption = {
    {10, 4.742},   {15, 1.334},   {20, 0.5389},  {30, 0.1537},   {40, 0.06833},
    {50, 0.04098}, {60, 0.03041}, {80, 0.02407}, {100, 0.02325}, {150, 0.02496}};
// Densities the NIST tables quote (g/cm^3), reference values.
inline constexpr double kNistDensityAluminium = 2.699;
inline constexpr double kNistDensityCopper = 8.96;
inline constexpr double kNistDensityTungsten = 19.3;
inline constexpr double kNistDensityLead = 11.35;

// Tolerances: the grid files hold the database value at the grid energy itself, so only the
// database difference counts (1 %); the material files are interpolated log-log between rows
// 30 per decade apart, which adds at most 0.2 % at these energies; the derived air coefficient
// is held to 2 %.
inline constexpr double kGridTolerance = 0.01;
inline constexpr double kMaterialTolerance = 0.01;
inline constexpr double kAirTolerance = 0.02;

}  // namespace datafiles
