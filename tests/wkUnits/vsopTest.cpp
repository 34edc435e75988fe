#include "wkUnits/vsop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/wkUnits/AstroTestData.h"
#include "wkUnits/ah_math.h"

// Meeus, example 25.b: 1992 October 13.0 dynamical time.
TEST(vsopTest, EarthOfTheWorkedExample) {
  const TVSOPEarth earth;
  const double tau = (2448908.5 - 2451545.0) / 365250;
  EXPECT_NEAR(earth.Longitude(tau), 19.907372, 2e-6);
  EXPECT_NEAR(earth.Latitude(tau), -0.000179, 2e-6);
  EXPECT_NEAR(earth.Radius(tau), 0.99760775, 1e-8);
}

// PyEphem's heliocentric Earth (the full series) at 400 instants of
// 1800..2200, taken at the same dynamical time. The abridged series stays
// within about half an arc second.
TEST(vsopTest, EarthAgreesWithTheFullSeries) {
  const TVSOPEarth earth;
  double worstL = 0, worstB = 0, worstR = 0;
  const std::vector<TAstroRow> rows = ReadAstroTable("positions.txt");
  ASSERT_EQ(rows.size(), 400u);
  for (const TAstroRow& r : rows) {
    const double jdTT = ReferenceJulianDay(r[0], r[1]) + std::stod(r[10]) / SecsPerDay;
    const double tau = (jdTT - 2451545.0) / 365250;
    worstL = std::max(worstL, std::fabs(PutIn180(earth.Longitude(tau) - std::stod(r[3]))) * 3600);
    worstB = std::max(worstB, std::fabs(earth.Latitude(tau) - std::stod(r[4])) * 3600);
    worstR = std::max(worstR, std::fabs(earth.Radius(tau) - std::stod(r[5])));
  }
  std::printf("largest difference: L %.3f\", B %.3f\", R %.2e AU\n", worstL, worstB, worstR);
  EXPECT_LT(worstL, 0.7);
  EXPECT_LT(worstB, 0.3);
  EXPECT_LT(worstR, 3e-6);
}
