#pragma once
// The skins folder as the skins menu and tree show it, read within bounds:
// folders at most MaxSkinFolderDepth below it, and a large folder read on a
// worker so that the GUI thread never waits for the disk long.
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Folders deeper below the skins folder are not read: no skin needs them.
constexpr int MaxSkinFolderDepth = 8;

struct TSkinFolder {
  std::string Name;                  // GBK
  std::vector<TSkinFolder> Folders;  // sorted by name; each holds a skin somewhere below
  std::vector<std::string> Skins;    // skin file names without ".ini", sorted by name
};

// Reads Root (ending in '/') into Tree: the ".ini" files of each folder (the
// extension with its case) and the sub-folders that hold one somewhere below,
// links followed, hidden names left out. A skin file whose name holds '[' or
// ']' is renamed with '{' and '}' unless that name is taken. False, with Tree
// incomplete, when more than MaxFolders folders (0: no limit) were met or
// Stop became true.
bool ReadSkinFolders(const std::string& Root, TSkinFolder& Tree, size_t MaxFolders,
                     const std::atomic<bool>* Stop = nullptr);

// Reads Root on a worker; Done then runs on the thread that made the scan,
// unless the scan was destroyed first, which stops and joins the worker.
class TSkinFolderScan {
 public:
  TSkinFolderScan(std::string Root, std::function<void(TSkinFolder&)> Done);
  ~TSkinFolderScan();
  TSkinFolderScan(const TSkinFolderScan&) = delete;
  TSkinFolderScan& operator=(const TSkinFolderScan&) = delete;

 private:
  QObject receiver_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};
