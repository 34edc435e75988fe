// A skin (first byte even) or resource package (odd) from a stranger,
// installed into a scratch program folder, the overwrite question answered
// by the second byte. Nothing outside the folders the package kind may
// fill changes; a refused or declined package changes nothing at all; an
// installed skin names a file that is there.
#include <filesystem>
#include <map>
#include <string>

#include "panels/uPanelGlobals.h"
#include "panels/uSkinsLib.h"
#include "platform/rtl/Files.h"
#include "platform/zip/Zip.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/panels/PackageCorpus.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"

namespace {

namespace fs = std::filesystem;

class TAnswer : public TAppServices {
 public:
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  int MessageBox(const std::string&, const std::string&, bool) override { return Answer; }
  int Answer = 1;
};

// The sandbox: root/app/ the program folder with a file of every kind,
// root/outside.txt beside it.
void Plant(const std::string& Root) {
  std::error_code ignored;
  fs::remove_all(Root, ignored);
  for (const auto& [name, bytes] : std::map<std::string, std::string>{{"app/Tandrel", "program"},
                                                                      {"app/Tandrel.ini", "[system]\r\n"},
                                                                      {"app/Data/SkinList.ini", "[old\\old.ini]\r\n"},
                                                                      {"app/skins/Old/old.ini", "[system]\r\n"},
                                                                      {"app/Res/x.png", "old picture"},
                                                                      {"app/Lang/English/language.ini", "[a]\r\n"},
                                                                      {"app/Plugins/p.js", "plug-in"},
                                                                      {"outside.txt", "outside"}}) {
    fs::create_directories(fs::path(Root + name).parent_path());
    std::ofstream(Root + name, std::ios::binary) << bytes;
  }
}

// The tree without the folders a package may fill.
std::map<std::string, std::string> Untouchable(std::map<std::string, std::string> Tree, bool Resource) {
  std::erase_if(Tree, [Resource](const auto& entry) {
    for (const char* area : {"app/skins", "app/Res", "app/Lang"}) {
      const std::string folder = area;
      if (!Resource && folder != "app/skins") continue;
      if (entry.first.compare(0, folder.size(), folder) == 0 &&
          (entry.first.size() == folder.size() || entry.first[folder.size()] == '/'))
        return true;
    }
    return false;
  });
  return Tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static TAnswer answer;
  InstallAppServices(&answer);
  const std::string root = fuzz::ScratchFolder() + "package/";
  Plant(root);
  g_AppPath = root + "app/";
  g_SkinsPath = g_AppPath + "skins/";
  const bool resource = data[0] & 1;
  answer.Answer = data[1] & 1;
  const std::string package = root + "package.zip";
  std::ofstream(package, std::ios::binary).write(reinterpret_cast<const char*>(data + 2), std::streamsize(size - 2));
  const auto before = TreeContents(root);
  bool changed = true;
  std::string skin;
  try {
    if (resource) {
      UnzipResourcePackage(package);
    } else {
      UnzipSkinPackage(package, skin);
      if (skin == "cancel") changed = false;
      else if (skin.empty() || !FileExists(g_AppPath + skin)) std::abort();
    }
  } catch (const archive::EZipError&) {
    changed = false;
  }
  const auto after = TreeContents(root);
  if (!changed ? after != before : Untouchable(after, resource) != Untouchable(before, resource)) std::abort();
  InstallAppServices(nullptr);
  return 0;
}
