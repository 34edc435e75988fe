#pragma once
// The coefficient tables of the published series that vsop and MOON sum.
#include <span>

#include "wkUnits/vsop.h"

// VSOP87 Earth, heliocentric, mean ecliptic and equinox of date. Amplitudes
// in units of 1e-8 (radian for L and B, AU for R).
extern const std::span<const TVSOPSeries> EarthLongitudeSeries;
extern const std::span<const TVSOPSeries> EarthLatitudeSeries;
extern const std::span<const TVSOPSeries> EarthRadiusSeries;

// One periodic term of the moon's longitude and distance: multiples of D, M,
// M', F; the sine amplitude of longitude (1e-6 degree) and the cosine
// amplitude of distance (1e-3 km).
struct TMoonLRTerm {
  signed char D, M, Mp, F;
  int Sigma_l, Sigma_r;
};
// One periodic term of the moon's latitude: the sine amplitude in 1e-6 degree.
struct TMoonBTerm {
  signed char D, M, Mp, F;
  int Sigma_b;
};
extern const std::span<const TMoonLRTerm> MoonLRTerms;
extern const std::span<const TMoonBTerm> MoonBTerms;

// One term of the nutation in longitude (sine) and obliquity (cosine):
// multiples of D, M, M', F, Omega; amplitudes in 0.0001 arc second, each
// with its change per Julian century.
struct TNutationTerm {
  signed char D, M, Mp, F, Omega;
  double Psi, PsiT, Eps, EpsT;
};
extern const std::span<const TNutationTerm> NutationTerms;
