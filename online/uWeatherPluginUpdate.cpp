#include "online/uWeatherPluginUpdate.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <vector>

#include "platform/crypto/Ed25519.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "platform/zip/Zip.h"
#include "wkUnits/U_TDownFile.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

// Set by the settings loader, also from other units' static initialisation:
// constant-initialised, so they exist before any of it runs.
constinit std::string FDownFile_ver;
constinit std::string WeatherPluginsKey;

namespace {

constexpr int kBalloonSeconds = 15;
const char* const kDownloadFailed = "下载文件失败！";
const char* const kUpdateFailed = "天气预报插件更新失败！";

void Balloon(const std::string& Text) { AppServices().ShowBalloon(GetLangString("rsAppName"), Text, kBalloonSeconds); }

std::vector<std::string> Parts(const std::string& Name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t slash; (slash = Name.find('/', start)) != std::string::npos; start = slash + 1)
    parts.push_back(Name.substr(start, slash - start));
  parts.push_back(Name.substr(start));
  return parts;
}

bool OneOf(const std::string& Name, std::initializer_list<const char*> Names) {
  return std::any_of(Names.begin(), Names.end(), [&Name](const char* n) { return SameText(Name, n); });
}

// What a plug-in archive may hold, in the program folder's own folders:
// Plugins/Weather/*.tnp and *.ini, pictures and weather.ini anywhere under
// Res/WeatherIcon/, and the weather tables of Lang/<language>/.
bool IsWeatherPluginsEntry(const archive::TZipEntry& Entry) {
  const std::vector<std::string> p = Parts(Entry.Name);
  const size_t n = p.size();
  const bool icons = n >= 2 && p[0] == "Res" && p[1] == "WeatherIcon";
  if (Entry.Kind == archive::TEntryKind::Folder) {
    // Those folders and the ones on the way to them.
    if (icons) return true;
    if (n == 1) return p[0] == "Plugins" || p[0] == "Res" || p[0] == "Lang";
    return n == 2 && ((p[0] == "Plugins" && p[1] == "Weather") || p[0] == "Lang");
  }
  if (Entry.Kind != archive::TEntryKind::File) return false;
  const std::string ext = LowerCase(ExtractFileExt(p.back()));
  if (n == 3 && p[0] == "Plugins" && p[1] == "Weather") return ext == ".tnp" || ext == ".ini";
  if (icons && n >= 3)
    return OneOf(ext, {".png", ".gif", ".jpg", ".jpeg", ".bmp", ".ico"}) || SameText(p.back(), "weather.ini");
  return n == 3 && p[0] == "Lang" &&
         OneOf(p[2], {"WeatherDesc.ini", "WeatherWindDesc.ini", "WeatherCityCode.ini", "WeatherCOMCityCode.dat",
                      "QQCityCode.dat"});
}

// True when the archive's bytes carry the maker's signature, published at
// URL + ".sig".
bool SignedByMaker(const std::string& ZipFile, const std::string& URL, const std::string& PublicKey) {
  const std::string bytes = ReadFileBytes(ZipFile);
  if (static_cast<int64_t>(bytes.size()) > kMaxWeatherPluginsArchive) return false;
  return crypto::Ed25519Verify(PublicKey, bytes, GetIDHTTPStr(URL + ".sig"));
}

}  // namespace

std::string WeatherPluginsVersion(const std::string& UpdateInfo) {
  std::string text = UpdateInfo;
  text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!SameText(lines[i], "[weather]")) continue;
    const size_t equals = lines[i + 1].find('=');
    if (equals == std::string::npos) return "";
    const std::string version = lines[i + 1].substr(equals + 1);
    // It goes into the settings file as one value.
    const bool plain =
        std::none_of(version.begin(), version.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    return plain ? version : "";
  }
  return "";
}

void UpdateWeatherPlugins(bool Manual) {
  const std::string today = FormatDateTime("yyyymmdd", Now());
  const win::TIniFile ini(g_IniFile);
  if (Manual && ini.ReadString("system", "FDownFile_weathertime", "") == today) {
    Balloon("今天已经更新过了，请不要频繁的更新！");
    return;
  }
  const std::string info = GetIDHTTPStr(g_MakerSiteURL + "/download/vellora/Tandrel/UpdateInfo.ini");
  // An information file that did not arrive says nothing about the version.
  if (info.empty()) {
    if (Manual) Balloon(kDownloadFailed);
    return;
  }
  const std::string version = WeatherPluginsVersion(info);
  if (version > FDownFile_ver) {
    if (!DownloadAndInstallWeatherPlugins(g_MakerDownloadURL + "/Tandrel/weather.zip", g_WeatherZipFile)) return;
    ini.WriteString("system", "FDownFile_ver", version);
    ini.WriteString("system", "FDownFile_weathertime", today);
    FDownFile_ver = version;
  } else if (Manual) {
    Balloon("天气预报插件已经是最新版本，无需更新！");
  }
}

bool DownloadAndInstallWeatherPlugins(const std::string& URL, const std::string& ZipFile) {
  struct TRemove {
    const std::string& File;
    ~TRemove() { DeleteFile(File); }
  } remove{ZipFile};
  // A file left by an earlier run is never taken for this download.
  DeleteFile(ZipFile);
  // Without the maker's key nothing could be accepted: nothing is fetched.
  const std::optional<std::string> key = crypto::HexBytes(WeatherPluginsKey);
  if (!key || key->size() != crypto::kEd25519KeySize) {
    Balloon(kUpdateFailed);
    return false;
  }
  TDownFile download;
  download.MaxBytes = kMaxWeatherPluginsArchive;
  download.DownloadFile(URL, ZipFile);
  if (!FileExists(ZipFile)) {
    Balloon(kDownloadFailed);
    return false;
  }
  std::string result;
  if (SignedByMaker(ZipFile, URL, *key)) ExtractArchive(ZipFile, result);
  Balloon(result == "OK" ? "天气预报插件更新完毕！" : kUpdateFailed);
  return result == "OK";
}

void ExtractArchive(const std::string& ZipFile, std::string& Result) {
  Result.clear();
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  struct TRestore {
    ~TRestore() { QGuiApplication::restoreOverrideCursor(); }
  } restore;
  const std::string file = ZipFile.starts_with('/') ? ZipFile : g_AppPath + ZipFile;
  if (!FileExists(file)) return;
  try {
    archive::TZipArchive(file).ExtractTo(g_AppPath, IsWeatherPluginsEntry);
    Result = "OK";
  } catch (const archive::EZipError&) {
  }
}
