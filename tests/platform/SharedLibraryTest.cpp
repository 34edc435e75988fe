/*
 * Checks the loading of shared libraries at run time, first through the wrapper itself and then
 * through the facilities for web requests, databases, workbooks and sound. The wrapper opens a
 * library by its soname, says whether that worked and fills function pointers by name. For the
 * facilities the process's own memory map is read before and after a first use, to show that the
 * library comes in with that use and not at program start.
 */
#include "platform/rtl/SharedLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/net/Http.h"
#include "platform/win/Mixer.h"
#include "platform/xlsx/Workbook.h"
#include "tests/TestSupport.h"

namespace {

// Whether this process has mapped a file of that soname (or a longer version).
bool Mapped(const std::string& soname) {
  // Linux lists one mapping to a line here, with the file's path at the end. The "/" in front of
  // the soname makes the match start at a file name, and "libcurl.so.4" also matches a file called
  // "libcurl.so.4.8.0".
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/" + soname) != std::string::npos) return true;
  return false;
}

}  // namespace

// The C mathematics library serves as one that is present on a glibc system.
TEST(SharedLibrary, BindsTheFunctionsOfALibraryOpenedByItsSoname) {
  const TSharedLibrary library("libm.so.6");
  ASSERT_TRUE(library.Loaded()) << library.Error();
  EXPECT_EQ(library.Error(), "");
  // Bind takes the pointer itself and fills it; the pointer's type is the only statement of the
  // signature, so it must be that of the C function.
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(library.Bind(cosine, "cos"));
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

  // Starts out as a valid pointer, so that the null afterwards shows that a failed Bind resets it
  // and leaves no old function behind.
  double (*missing)(double) = cosine;
  EXPECT_FALSE(library.Bind(missing, "no_such_function"));
  EXPECT_EQ(missing, nullptr);
}

// A failed load does not throw. The object stays usable: its error names the library, and Bind
// returns false.
TEST(SharedLibrary, AMissingLibrarySaysWhyAndBindsNothing) {
  const TSharedLibrary library("libno-such-library.so.0");
  EXPECT_FALSE(library.Loaded());
  EXPECT_NE(library.Error().find("libno-such-library.so.0"), std::string::npos) << library.Error();
  double (*cosine)(double) = nullptr;
  EXPECT_FALSE(library.Bind(cosine, "cos"));
  EXPECT_EQ(cosine, nullptr);
}

// Each test runs in a process of its own: nothing has used these facilities yet.
TEST(SharedLibrary, FacilitiesLoadTheirLibraryWhenFirstUsed) {
  // Declared before the cases, whose functions refer to it and run further down.
  TempDir dir;
  struct Case {
    const char* soname;
    std::function<void()> firstUse;
  };
  // A first use need not succeed; it only has to get as far as the library.
  const std::vector<Case> cases = {
      {"libcurl.so.4",
       [] {
         net::THttpRequest request;
         // No such scheme exists, so the request fails without touching the network.
         request.Url = "unknown://host/";
         EXPECT_FALSE(net::HttpGet(request).Ok);
       }},
      {"libsqlite3.so.0",
       [&] {
         db::TDatabase database;
         database.SetDirectory(dir.Path());
         database.SetDatabaseName("Notes");
         database.Connect();
       }},
      {"libxlsxwriter.so.4", [&] { xlsx::WriteTextWorkbook(dir / "book.xlsx", {{"cell"}}); }},
      {"libasound.so.2", [] {
         // The outcome is not looked at, since the machine may have no sound device.
         std::unique_ptr<win::TMixer> mixer;
         win::OpenMixer(mixer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    // Shows that neither the program's start nor an earlier case brought the library in; without
    // this the check after the use would say nothing.
    EXPECT_FALSE(Mapped(c.soname));
    c.firstUse();
    EXPECT_TRUE(Mapped(c.soname));
  }
}
