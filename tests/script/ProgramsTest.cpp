// Every program of tests/script/programs prints what Free Pascal in Delphi
// mode printed for it (tools/script-expected), or what Delphi prints where
// the two differ (the programs whose first line says so).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "tests/TestSupport.h"

namespace {

std::vector<std::string> Programs() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(SCRIPT_PROGRAMS_DIR))
    if (entry.path().extension() == ".pas") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ProgramsTest : public testing::TestWithParam<std::string> {};

TEST_P(ProgramsTest, PrintsTheExpectedOutput) {
  const std::string base = std::string(SCRIPT_PROGRAMS_DIR) + "/" + GetParam();
  script::RegisterStandardLibrary();
  script::Engine engine;
  std::string out;
  engine.SetOutput([&](const std::string& s) { out += s; });
  ASSERT_TRUE(engine.Compile(ReadBytes(base + ".pas")))
      << engine.LastError().Position() << ": " << engine.LastError().Message;
  ASSERT_TRUE(engine.Execute()) << engine.LastError().Position() << ": " << engine.LastError().Message;
  EXPECT_EQ(out, ReadBytes(base + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsTest, testing::ValuesIn(Programs()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
