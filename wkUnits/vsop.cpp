/*
 * Evaluates a planet's coordinates from cosine series: the base class does the summing and the
 * unit conversion, while a derived class supplies the term tables through its virtual row getters.
 */
#include "wkUnits/vsop.h"

#include <cmath>

#include "wkUnits/AstroTerms.h"
#include "wkUnits/ah_math.h"

namespace {

// Sum over the series by Horner's scheme in Tau, back to whole units.
double SumSeries(std::span<const TVSOPSeries> rows, double tau) {
  double sum = 0;
  // Goes from the highest power down: rows s0, s1, s2 give s2, then s2*tau + s1, then (s2*tau +
  // s1)*tau + s0. No rows give 0.
  for (size_t i = rows.size(); i-- > 0;) {
    double s = 0;
    for (const TVSOPTerm& t : rows[i]) s += t.A * std::cos(t.B + t.C * tau);
    sum = sum * tau + s;
  }
  return sum * 1e-8;
}

}  // namespace

// The summed angle can lie many turns outside one circle, hence PutIn360; latitude keeps its sign.
double TVSOP::Longitude(double Tau) const { return PutIn360(RadToDeg(SumSeries(LongitudeRows(), Tau))); }
double TVSOP::Latitude(double Tau) const { return RadToDeg(SumSeries(LatitudeRows(), Tau)); }
double TVSOP::Radius(double Tau) const { return SumSeries(RadiusRows(), Tau); }

std::span<const TVSOPSeries> TVSOPEarth::LongitudeRows() const { return EarthLongitudeSeries; }
std::span<const TVSOPSeries> TVSOPEarth::LatitudeRows() const { return EarthLatitudeSeries; }
std::span<const TVSOPSeries> TVSOPEarth::RadiusRows() const { return EarthRadiusSeries; }
