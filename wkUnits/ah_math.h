#pragma once
// Trigonometry in degrees and the reduction of angles.

constexpr double Pi = 3.14159265358979323846;

inline double DegToRad(double Degrees) { return Degrees * (Pi / 180.0); }
inline double RadToDeg(double Radians) { return Radians * (180.0 / Pi); }

double SinD(double Degrees);
double CosD(double Degrees);
double TanD(double Degrees);
// Results in degrees.
double ArcSinD(double X);  // -90..90
double ArcCosD(double X);  // 0..180
double ArcTan2D(double Y, double X);  // -180..180

// The same angle in 0 <= result < 360, and in -180 <= result < 180.
double PutIn360(double Degrees);
double PutIn180(double Degrees);
