#pragma once
// The VSOP87 series of a planet's heliocentric position: longitude, latitude
// and radius vector for the mean ecliptic and equinox of date.
#include <span>

// One term A cos(B + C tau) of a series.
struct TVSOPTerm {
  double A, B, C;
};
using TVSOPSeries = std::span<const TVSOPTerm>;

class TVSOP {
 public:
  virtual ~TVSOP() = default;
  // Tau: Julian millennia of dynamical time from J2000.0. Degrees and AU.
  double Longitude(double Tau) const;  // 0..360
  double Latitude(double Tau) const;
  double Radius(double Tau) const;

  // Series 0, 1, 2 .. of each coordinate (multiplied by Tau^0, Tau^1 ..);
  // amplitudes in units of 1e-8.
  virtual std::span<const TVSOPSeries> LongitudeRows() const = 0;
  virtual std::span<const TVSOPSeries> LatitudeRows() const = 0;
  virtual std::span<const TVSOPSeries> RadiusRows() const = 0;
};

class TVSOPEarth : public TVSOP {
 public:
  std::span<const TVSOPSeries> LongitudeRows() const override;
  std::span<const TVSOPSeries> LatitudeRows() const override;
  std::span<const TVSOPSeries> RadiusRows() const override;
};
