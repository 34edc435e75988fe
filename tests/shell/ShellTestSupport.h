#pragma once
// A main window whose package installers (not part of this build yet) only
// record what they were handed.
#include <string>
#include <vector>

#include "shell/FormMain.h"

class RecordingFrmMain : public TFrmMain {
 public:
  void InstallSkinPackage(const std::string& FileName, std::string& SkinFile) override {
    skinPackages.push_back(FileName);
    trayVisibleAtInstall = CoolTrayIcon->Visible();
    SkinFile.clear();
  }
  void InstallResourcePackage(const std::string& FileName) override { resourcePackages.push_back(FileName); }

  std::vector<std::string> skinPackages;
  std::vector<std::string> resourcePackages;
  bool trayVisibleAtInstall = false;
};
