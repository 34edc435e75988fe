#include "platform/rtl/SharedLibrary.h"

#include <gtest/gtest.h>

TEST(SharedLibrary, BindsTheFunctionsOfALibraryOpenedByItsSoname) {
  const TSharedLibrary library("libm.so.6");
  ASSERT_TRUE(library.Loaded()) << library.Error();
  EXPECT_EQ(library.Error(), "");
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(library.Bind(cosine, "cos"));
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

  double (*missing)(double) = cosine;
  EXPECT_FALSE(library.Bind(missing, "no_such_function"));
  EXPECT_EQ(missing, nullptr);
}

TEST(SharedLibrary, AMissingLibrarySaysWhyAndBindsNothing) {
  const TSharedLibrary library("libno-such-library.so.0");
  EXPECT_FALSE(library.Loaded());
  EXPECT_NE(library.Error().find("libno-such-library.so.0"), std::string::npos) << library.Error();
  double (*cosine)(double) = nullptr;
  EXPECT_FALSE(library.Bind(cosine, "cos"));
  EXPECT_EQ(cosine, nullptr);
}
