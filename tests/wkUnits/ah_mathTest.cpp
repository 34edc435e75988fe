/*
 * Checks the reduction of angles to one turn and the trigonometric functions in degrees against
 * known values.
 */
#include "wkUnits/ah_math.h"

#include <gtest/gtest.h>

TEST(ah_mathTest, AnglesReducedIntoTheirRanges) {
  struct Case {
    double in, in360, in180;
  } cases[] = {
      {0, 0, 0},          {360, 0, 0},          {-90, 270, -90},   {725.5, 5.5, 5.5},  {-725.5, 354.5, -5.5},
      {180, 180, -180},   {-180, 180, -180},    {359.75, 359.75, -0.25}, {-1e-17, 0, 0}, {36000030, 30, 30},
  };
  // The second range includes -180 but not 180, so 180 becomes -180. As an example, 725.5 - 2 *
  // 360 = 5.5.
  for (const Case& c : cases) {
    EXPECT_NEAR(PutIn360(c.in), c.in360, 1e-9) << c.in;
    EXPECT_NEAR(PutIn180(c.in), c.in180, 1e-9) << c.in;
    EXPECT_GE(PutIn360(c.in), 0.0);
    // In a double, -1e-17 + 360 rounds to exactly 360, so the upper bound is checked strictly.
    EXPECT_LT(PutIn360(c.in), 360.0);
  }
}

TEST(ah_mathTest, TrigonometryInDegrees) {
  EXPECT_NEAR(SinD(30), 0.5, 1e-15);
  EXPECT_NEAR(CosD(60), 0.5, 1e-15);
  EXPECT_NEAR(TanD(45), 1.0, 1e-15);
  EXPECT_NEAR(ArcSinD(0.5), 30, 1e-12);
  EXPECT_NEAR(ArcCosD(-1), 180, 1e-12);
  EXPECT_NEAR(ArcTan2D(1, -1), 135, 1e-12);
  EXPECT_NEAR(ArcTan2D(-1, -1), -135, 1e-12);
  EXPECT_NEAR(RadToDeg(DegToRad(123.456)), 123.456, 1e-12);
}
