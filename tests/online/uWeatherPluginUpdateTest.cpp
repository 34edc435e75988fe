// The weather plug-ins' update against a local maker's site: a signed
// archive of allowed entries is installed and moves the version on; a
// tampered, unsigned or wrongly signed archive, or one holding anything else,
// leaves the program folder and the settings as they were; the update
// information's version and the day stamp decide whether to download.
#include "online/uWeatherPluginUpdate.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/crypto/Ed25519.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "tests/HttpPeer.h"
#include "tests/RecordingBalloons.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/platform/ZipFixtures.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

namespace fs = std::filesystem;

// Paths as the peer sees them. RequestsFor compares the whole request target, so a query added to
// one of these would no longer be counted.
const char* const kInfoPath = "/download/vellora/Tandrel/UpdateInfo.ini";
const char* const kZipPath = "/Tandrel/weather.zip";
const char* const kSigPath = "/Tandrel/weather.zip.sig";
const char* const kDone = "天气预报插件更新完毕！";
const char* const kFailed = "天气预报插件更新失败！";
const char* const kDownloadFailed = "下载文件失败！";
const char* const kUpToDate = "天气预报插件已经是最新版本，无需更新！";
const char* const kAlreadyToday = "今天已经更新过了，请不要频繁的更新！";

// The key file holds the seed as hex text, and Trim drops the line end that HexBytes would stumble
// over. The copy is as long as the decoded seed, which therefore must not be longer than the key.
crypto::TEd25519PrivateKey KeyFrom(const std::string& hex) {
  const std::string seed = crypto::HexBytes(Trim(hex)).value();
  crypto::TEd25519PrivateKey key;
  std::copy(seed.begin(), seed.end(), key.data());
  return key;
}

// The private half of the pair whose public half SetUp puts into WeatherPluginsKey, so an archive
// signed with it is accepted.
crypto::TEd25519PrivateKey MakerKey() { return KeyFrom(ReadBytes(TestDataFile("update/maker.key"))); }

// Every file below Folder with its bytes, folders with a trailing '/'.
std::map<std::string, std::string> Snapshot(const std::string& Folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(Folder)) {
    const std::string name = fs::relative(e.path(), Folder).string();
    // Folders get an entry too, so an empty folder left behind by an update also breaks a
    // comparison of two snapshots.
    files[e.is_directory() ? name + "/" : name] = e.is_regular_file() ? ReadBytes(e.path().string()) : "";
  }
  return files;
}

// A program folder of its own with installed plug-ins, and the maker's site
// on a local peer whose replies each test sets; the balloons are recorded.
class WeatherPluginUpdateTest : public testing::Test {
 protected:
  // The order matters: MakeProgramFolder writes the settings through g_IniFile, so the paths are
  // set first, and the site's address is known once the peer has started. The handlers read info,
  // zip and sig when a request arrives, so a test can change the replies at any time after this.
  void SetUp() override {
    g_AppPath = app.Path();
    g_IniFile = app / "Tandrel.ini";
    g_WeatherZipFile = app / "weather.zip";
    WeatherPluginsKey = Trim(ReadBytes(TestDataFile("update/maker.pub")));
    InstallClock(&clock);
    MakeProgramFolder();
    // An empty info is still answered as a found page with an empty body, while an empty zip or
    // sig below means a missing file, status 404.
    peer.Server().Get(kInfoPath,
                      [this](const httplib::Request&, httplib::Response& r) { r.set_content(info, "text/plain"); });
    peer.Server().Get(kZipPath, [this](const httplib::Request&, httplib::Response& r) {
      if (zip.empty()) r.status = 404;
      else r.set_content(zip, "application/zip");
    });
    peer.Server().Get(kSigPath, [this](const httplib::Request&, httplib::Response& r) {
      if (sig.empty()) r.status = 404;
      else r.set_content(sig, "application/octet-stream");
    });
    peer.Start();
    g_MakerSiteURL = g_MakerDownloadURL = peer.Url("");
  }
  void TearDown() override {
    // The clock is a member of the fixture, so it has to be uninstalled before the fixture is
    // destroyed.
    InstallClock(nullptr);
    for (size_t i = 0; i < saved_.size(); ++i) *kGlobals[i] = saved_[i];
  }

  // The installed plug-ins of version 20240101, and nothing else.
  void MakeProgramFolder() {
    // Starting from an empty folder lets a table test call this for each case without seeing files
    // of the case before.
    fs::remove_all(app.Path());
    fs::create_directories(app / "Plugins/Weather");
    fs::create_directories(app / "Res/WeatherIcon/Default");
    fs::create_directories(app / "Lang/English");
    WriteBytes(app / "Plugins/Weather/OpenMeteo.tnp", "old script");
    WriteBytes(app / "Plugins/Weather/OpenMeteo.ini", "old ini");
    WriteBytes(app / "Res/WeatherIcon/Default/sunny.png", "old sunny");
    WriteBytes(app / "Lang/English/WeatherDesc.ini", "old desc");
    // The version lives both in the settings file and in a global. Both start at 20240101, so a
    // test can see whether an update moved one, both or neither.
    win::TIniFile(g_IniFile).WriteString("system", "FDownFile_ver", "20240101");
    FDownFile_ver = "20240101";
  }

  // The archive of Entries as the peer serves it, signed by Key.
  void Publish(const std::vector<TZipSpec>& Entries, const crypto::TEd25519PrivateKey& Key = MakerKey()) {
    const std::string file = work / "weather.zip";
    MakeArchive(file, Entries);
    zip = ReadBytes(file);
    sig = crypto::Ed25519Sign(Key, zip);
  }
  void Announce(const std::string& Version) {
    // The first section has a Ver of its own and the weather version stands in quotes. Reading the
    // wrong line, or keeping the quotes, would give a version other than the one the tests expect.
    info = "[Software]\r\nVer=3.1\r\n[weather]\r\nver='" + Version + "'\r\n";
  }
  // A missing key reads as a dash, which tells it apart from a key with an empty value.
  std::string IniValue(const std::string& Key) const { return win::TIniFile(g_IniFile).ReadString("system", Key, "-"); }
  // Gives the texts in the order shown and checks each title on the way, so tests compare texts
  // alone.
  std::vector<std::string> Balloons() const {
    std::vector<std::string> texts;
    for (const auto& b : balloons.Shown) {
      EXPECT_EQ(b.Title, GetLangString("rsAppName"));
      texts.push_back(b.Text);
    }
    return texts;
  }
  // The count runs over the whole life of the peer. A test with several updates has to compare the
  // counts before and after each one.
  size_t RequestsFor(const std::string& Path) const {
    size_t n = 0;
    for (const auto& r : peer.Requests()) n += r.Target == Path;
    return n;
  }

  // The program folder is app and is compared as a whole; anything a test needs for itself belongs
  // in work.
  TempDir app, work;
  THttpPeer peer;
  std::string info, zip, sig;
  TRecordingBalloons balloons;
  // The half is half a day, so this is noon on 6 May 2024 and a successful update stamps the day
  // as 20240506.
  TFakeClock clock{EncodeDate(2024, 5, 6) + 0.5};
  // A proxy named in the environment could draw the requests away from the local peer.
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};

 private:
  // A global that SetUp or a test changes belongs in this list, or its value leaks into the next
  // test.
  static constexpr std::array kGlobals{&g_AppPath,          &g_IniFile,    &g_WeatherZipFile, &g_MakerSiteURL,
                                      &g_MakerDownloadURL, &FDownFile_ver, &WeatherPluginsKey};
  // Runs while the fixture is constructed, before SetUp changes anything. The values keep the
  // order of kGlobals, which is how TearDown pairs them by index.
  std::vector<std::string> saved_ = [] {
    std::vector<std::string> values;
    for (const std::string* g : kGlobals) values.push_back(*g);
    return values;
  }();
};

// One entry for each kind of place an archive may write to. The name with backslashes and a
// capital extension has to arrive as Plugins/Weather/Other.INI. The tampering case below changes
// the entry at index 1, so the script has to stay there.
const std::vector<TZipSpec> kGoodEntries = {
    {"Plugins/", ""},
    {"Plugins/Weather/OpenMeteo.tnp", "new script"},
    {"Plugins\\Weather\\Other.INI", "other ini"},
    {"Res/WeatherIcon/Default/sunny.png", "new sunny"},
    {"Res/WeatherIcon/Night/weather.ini", "[Icons]"},
    {"Res/WeatherIcon/Night/moon.gif", "moon"},
    {"Lang/English/WeatherDesc.ini", "new desc"},
    {"Lang/Chinese/QQCityCode.dat", "codes"},
};

TEST_F(WeatherPluginUpdateTest, ASignedArchiveIsInstalledAndMovesTheVersionOn) {
  Publish(kGoodEntries);
  Announce("20240506");
  // Starts from what is installed, so OpenMeteo.ini, which the archive does not hold, is expected
  // to stay with its old bytes.
  auto expected = Snapshot(app.Path());
  expected["Plugins/Weather/OpenMeteo.tnp"] = "new script";
  expected["Plugins/Weather/Other.INI"] = "other ini";
  expected["Res/WeatherIcon/Default/sunny.png"] = "new sunny";
  // The archive has no entry for this folder itself; it comes into being for the files below it.
  expected["Res/WeatherIcon/Night/"] = "";
  expected["Res/WeatherIcon/Night/weather.ini"] = "[Icons]";
  expected["Res/WeatherIcon/Night/moon.gif"] = "moon";
  expected["Lang/English/WeatherDesc.ini"] = "new desc";
  expected["Lang/Chinese/"] = "";
  expected["Lang/Chinese/QQCityCode.dat"] = "codes";

  UpdateWeatherPlugins(false);

  EXPECT_EQ(Balloons(), std::vector<std::string>{kDone});
  EXPECT_EQ(IniValue("FDownFile_ver"), "20240506");
  EXPECT_EQ(IniValue("FDownFile_weathertime"), "20240506");
  EXPECT_EQ(FDownFile_ver, "20240506");
  // The settings file is left out on both sides because the update writes the version and the day
  // stamp into it. Those were checked by value above.
  expected.erase("Tandrel.ini");
  auto after = Snapshot(app.Path());
  after.erase("Tandrel.ini");
  // The archive and the staging folder are gone; the old files not in it stay.
  EXPECT_EQ(after, expected);
}

// A newer version is announced in each case, so the update does not stop early as up to date.
// Whatever is wrong with the archive, signature or key, the program folder must then be the same
// byte for byte and the version still 20240101.
TEST_F(WeatherPluginUpdateTest, ABadOrForbiddenArchiveInstallsNothing) {
  const crypto::TEd25519PrivateKey otherKey = crypto::NewEd25519PrivateKey();
  std::vector<TZipSpec> tamperedEntries = kGoodEntries;
  // The same length as the right text, so the entry's size does not give the change away.
  tamperedEntries[1].Data = "new scripu";
  // The extra entry goes last, behind the good ones. An install that checked each entry just
  // before writing it would already have replaced files when it met the bad one, and the snapshot
  // would show that.
  auto with = [](TZipSpec extra) {
    std::vector<TZipSpec> entries = kGoodEntries;
    entries.push_back(std::move(extra));
    return entries;
  };
  struct {
    const char* What;
    std::vector<TZipSpec> Entries;
    // Runs after Publish has signed the archive and works on what the peer will serve. A changed
    // Zip therefore no longer fits Sig, unless the case signs it again.
    std::function<void(std::string& Zip, std::string& Sig)> Change = {};
    const char* Key = nullptr;  // nullptr: the maker's
    const char* Balloon = kFailed;
  } cases[] = {
      {"a changed byte of content", kGoodEntries,
       [&](std::string& z, std::string&) {
         // The result is a well-formed archive with checksums of its own, so the signature alone
         // tells it from the maker's.
         MakeArchive(work / "tampered.zip", tamperedEntries);
         z = ReadBytes(work / "tampered.zip");
       }},
      {"a flipped byte of the file", kGoodEntries, [](std::string& z, std::string&) { z.back() ^= 1; }},
      {"no signature", kGoodEntries, [](std::string&, std::string& s) { s.clear(); }},
      {"a short signature", kGoodEntries, [](std::string&, std::string& s) { s.pop_back(); }},
      {"another key's signature", kGoodEntries,
       [&](std::string& z, std::string& s) { s = crypto::Ed25519Sign(otherKey, z); }},
      {"no archive", kGoodEntries, [](std::string& z, std::string&) { z.clear(); }, nullptr, kDownloadFailed},
      {"no key in the settings", kGoodEntries, {}, ""},
      {"a key that is no key", kGoodEntries, {}, "xyz"},
      {"a program file", with({"Tandrel", "ELF"})},
      {"a library beside the plug-ins", with({"Plugins/Weather/evil.so", "ELF"})},
      {"another plug-in folder", with({"Plugins/Other/x.tnp", "x"})},
      {"a deeper plug-in", with({"Plugins/Weather/sub/x.tnp", "x"})},
      {"another folder", with({"Data/", ""})},
      {"a folder below the plug-ins", with({"Plugins/Weather/sub/", ""})},
      {"the language file", with({"Lang/English/language.ini", "x"})},
      {"a script among the icons", with({"Res/WeatherIcon/Default/run.tnp", "x"})},
      {"the settings file", with({"Tandrel.ini", "[system]"})},
      {"..", with({"Plugins/Weather/../../x.tnp", "x"})},
      {"an absolute name", with({"/tmp/x.tnp", "x"})},
      {"a link", with({"Plugins/Weather/link.tnp", "/etc/passwd", false, 0120777})},
      {"an entry above 64 MiB", with({"Res/WeatherIcon/Default/big.png", std::string((64 << 20) + 1, '\0')})},
      {"an archive above 20 MiB", kGoodEntries,
       [](std::string& z, std::string& s) {
         // One byte above 20 MiB, and signed again with the maker's key so that the size is what
         // fails. The balloon is the one for a failed download, not for a failed install.
         z.assign((20 << 20) + 1, 'z');
         s = crypto::Ed25519Sign(MakerKey(), z);
       },
       nullptr, kDownloadFailed},
  };
  // The loop overwrites the global, so the key that SetUp read is kept for the cases that name
  // none.
  const std::string goodKey = WeatherPluginsKey;
  for (auto& c : cases) {
    SCOPED_TRACE(c.What);
    balloons.Shown.clear();
    Publish(c.Entries);
    if (c.Change) c.Change(zip, sig);
    WeatherPluginsKey = c.Key ? c.Key : goodKey;
    Announce("20240506");
    MakeProgramFolder();
    // Taken after MakeProgramFolder has undone the previous case, and right before the update, so
    // any difference comes from this update.
    const auto before = Snapshot(app.Path());

    UpdateWeatherPlugins(false);

    EXPECT_EQ(Balloons(), std::vector<std::string>{c.Balloon});
    // The settings file is in the program folder: no key was written either.
    EXPECT_EQ(Snapshot(app.Path()), before);
    EXPECT_EQ(FDownFile_ver, "20240101");
  }
}

TEST_F(WeatherPluginUpdateTest, WithoutAKeyNothingIsDownloaded) {
  WeatherPluginsKey = "";
  Publish(kGoodEntries);
  Announce("20240506");
  UpdateWeatherPlugins(true);
  EXPECT_EQ(Balloons(), std::vector<std::string>{kFailed});
  // The update information was asked for and the archive was not, so the update ended between
  // these two steps.
  EXPECT_EQ(RequestsFor(kInfoPath), 1u);
  EXPECT_EQ(RequestsFor(kZipPath), 0u);
}

TEST_F(WeatherPluginUpdateTest, AFailedInstallIsTriedAgainNextTime) {
  Publish(kGoodEntries);
  Announce("20240506");
  // Putting this back later makes the unchanged archive valid again without building it anew.
  const std::string goodSig = sig;
  sig.clear();
  UpdateWeatherPlugins(false);
  UpdateWeatherPlugins(true);  // a failure stamps no day: the manual check goes on
  sig = goodSig;
  UpdateWeatherPlugins(true);
  // Had the first failure stamped the day, both manual updates would have said that today's update
  // was already done.
  EXPECT_EQ(Balloons(), (std::vector<std::string>{kFailed, kFailed, kDone}));
  EXPECT_EQ(ReadBytes(app / "Plugins/Weather/OpenMeteo.tnp"), "new script");
  EXPECT_EQ(IniValue("FDownFile_ver"), "20240506");
}

// The version is what follows the first equals sign on the line after the weather header. The
// header's case does not matter and neither does the key's name: Version='7' gives 7, and ver=a=b
// gives a=b. Without an equals sign, or without a line after the header, the version is empty. A
// value with bare line feeds in it gives no version at all, instead of being cut at the first one.
TEST_F(WeatherPluginUpdateTest, TheVersionIsReadFromTheWeatherSection) {
  struct {
    std::string Info, Version;
  } cases[] = {
      {"[Software]\r\nVer=1\r\n[weather]\r\nver=20240506\r\n", "20240506"},
      {"[WEATHER]\r\nVersion='7'", "7"},
      {"[weather]\r\nver=a=b", "a=b"},
      {"[weather]\r\n=", ""},
      {"[weather]\r\nno equals sign", ""},
      {"[Software]\r\nVer=1\r\n", ""},
      {"[Software]\r\nVer=1\r\n[weather]", ""},
      {"[weather]\nver=5", ""},  // lines end in CR LF
      {"[weather]\r\nver=5\n[system]\nAutoLog=1", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WeatherPluginsVersion(c.Info), c.Version) << c.Info;
}

// A manual update on a stamped day ends before the first request, while an automatic one ignores
// the stamp. Versions are compared as text, so 10 counts as older than 9 because the character 1
// sorts before 9. An automatic update stays silent when it is up to date or gets no information; a
// manual one answers with a balloon.
TEST_F(WeatherPluginUpdateTest, TheAnnouncedVersionAndTheDayStampDecide) {
  struct {
    const char* What;
    std::string Info, Installed, Stamp;
    bool Manual;
    std::vector<std::string> Balloons;
    size_t InfoRequests, ZipRequests;
  } cases[] = {
      {"newer", "[weather]\r\nver=20240506", "20240101", "", true, {kDone}, 1, 1},
      {"the same", "[weather]\r\nver=20240101", "20240101", "", true, {kUpToDate}, 1, 0},
      {"compared as text", "[weather]\r\nver=10", "9", "", true, {kUpToDate}, 1, 0},
      {"no weather line", "[Software]\r\nVer=3", "0", "", true, {kUpToDate}, 1, 0},
      {"weather as the last line", "[Software]\r\nVer=3\r\n[weather]", "0", "", true, {kUpToDate}, 1, 0},
      {"automatic and up to date", "[weather]\r\nver=1", "2", "", false, {}, 1, 0},
      {"no information, manual", "", "0", "", true, {kDownloadFailed}, 1, 0},
      {"no information, automatic", "", "0", "", false, {}, 1, 0},
      {"manual on a stamped day", "[weather]\r\nver=20240506", "20240101", "20240506", true, {kAlreadyToday}, 0, 0},
      {"manual, stamped the day before", "[weather]\r\nver=20240506", "20240101", "20240505", true, {kDone}, 1, 1},
      {"automatic on a stamped day", "[weather]\r\nver=20240506", "20240101", "20240506", false, {kDone}, 1, 1},
  };
  Publish(kGoodEntries);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Earlier cases have left their requests in the peer's log, so the expected numbers are
    // differences from here.
    const size_t infos = RequestsFor(kInfoPath), zips = RequestsFor(kZipPath);
    balloons.Shown.clear();
    info = c.Info;
    FDownFile_ver = c.Installed;
    // Written for each case, because a case that installed something has stamped the clock's day.
    win::TIniFile(g_IniFile).WriteString("system", "FDownFile_weathertime", c.Stamp);
    UpdateWeatherPlugins(c.Manual);
    EXPECT_EQ(Balloons(), c.Balloons);
    EXPECT_EQ(RequestsFor(kInfoPath) - infos, c.InfoRequests);
    EXPECT_EQ(RequestsFor(kZipPath) - zips, c.ZipRequests);
    // Holds after a finished install as well as when nothing was downloaded.
    EXPECT_FALSE(FileExists(g_WeatherZipFile));
  }
}

TEST_F(WeatherPluginUpdateTest, ExtractArchiveTakesRelativeNamesFromTheProgramFolder) {
  // Text that is already there shows that a failure empties the result and does not merely leave
  // it alone.
  std::string result = "stale";
  ExtractArchive("missing.zip", result);
  EXPECT_EQ(result, "");
  MakeArchive(app / "pack.zip", {{"Plugins/Weather/New.tnp", "new"}});
  ExtractArchive("pack.zip", result);
  EXPECT_EQ(result, "OK");
  EXPECT_EQ(ReadBytes(app / "Plugins/Weather/New.tnp"), "new");
  // The same archive name, now given with its full path, but with an entry outside the allowed
  // folders. Nothing is extracted, and the result of the earlier success is cleared.
  MakeArchive(app / "pack.zip", {{"New.tnp", "new"}});
  ExtractArchive(app / "pack.zip", result);
  EXPECT_EQ(result, "");
  EXPECT_FALSE(FileExists(app / "New.tnp"));
}

}  // namespace
