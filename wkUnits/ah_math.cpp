/*
 * Wraps the radian functions of the C library for degrees and reduces angles to one turn.
 */
#include "wkUnits/ah_math.h"

#include <cmath>

double SinD(double Degrees) { return std::sin(DegToRad(Degrees)); }
double CosD(double Degrees) { return std::cos(DegToRad(Degrees)); }
double TanD(double Degrees) { return std::tan(DegToRad(Degrees)); }
double ArcSinD(double X) { return RadToDeg(std::asin(X)); }
double ArcCosD(double X) { return RadToDeg(std::acos(X)); }
double ArcTan2D(double Y, double X) { return RadToDeg(std::atan2(Y, X)); }

double PutIn360(double Degrees) {
  const double r = std::fmod(Degrees, 360.0);
  if (r < 0) return r + 360.0 < 360.0 ? r + 360.0 : 0.0;  // -1e-17 + 360 rounds to 360
  return r;
}

// 190 becomes 370, reduced to 10, and gives -170; 180 gives -180.
double PutIn180(double Degrees) { return PutIn360(Degrees + 180.0) - 180.0; }
