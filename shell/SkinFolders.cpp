/*
 * Reads a tree of skin files depth first into nested TSkinFolder values, renaming bracketed files
 * on the way. ReadSkinFolders makes one reader per call, so the folder count and stop flag span
 * the whole recursion, and a false at any depth ends it. The scan class runs the same read,
 * without a folder limit, on its own thread and hands over the tree by a queued Qt call.
 */
#include "shell/SkinFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace {

struct TReader {
  size_t MaxFolders;
  const std::atomic<bool>* Stop;
  size_t folders = 0;

  // False when a bound was met.
  bool Read(const std::string& folder, int depth, TSkinFolder& tree) {
    if (Stop && Stop->load()) return false;
    std::vector<std::string> subFolders, skins;
    if (DIR* d = ::opendir(NativePath(folder).c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string raw = e->d_name;
        if (raw.empty() || raw[0] == '.') continue;
        const std::string name = Utf8ToGbk(raw);
        // A name no system path reaches is left out.
        if (GbkToUtf8(name) != raw || raw.find('\\') != std::string::npos) continue;
        bool isFolder = e->d_type == DT_DIR, isFile = e->d_type == DT_REG;
        struct stat st;
        // Links, and file systems that report no entry type, need a stat; flag 0 makes it follow
        // the link to its target.
        if ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0) {
          isFolder = S_ISDIR(st.st_mode);
          isFile = S_ISREG(st.st_mode);
        }
        if (isFolder) subFolders.push_back(name);
        else if (isFile && ExtractFileExt(name) == ".ini") skins.push_back(ChangeFileExt(name, ""));
      }
      ::closedir(d);
    }
    folders += subFolders.size();
    // Checked before descending: with a limit of 10, a root holding 11 folders fails without one
    // of them being opened.
    if (MaxFolders && folders > MaxFolders) return false;
    std::sort(subFolders.begin(), subFolders.end());
    // Renaming waits until the directory is closed and precedes the sort, which must order the
    // final names.
    for (std::string& skin : skins) skin = Unbracketed(folder, skin);
    std::sort(skins.begin(), skins.end());
    tree.Skins = std::move(skins);
    // Root is depth 0, so folders at depth 8 still give their skins but are not descended into;
    // this also ends link cycles.
    if (depth >= MaxSkinFolderDepth) return true;
    for (const std::string& name : subFolders) {
      TSkinFolder sub{name, {}, {}};
      if (!Read(folder + name + "/", depth + 1, sub)) return false;
      if (!sub.Skins.empty() || !sub.Folders.empty()) tree.Folders.push_back(std::move(sub));
    }
    return true;
  }

  // The skin's name after '[' and ']' became '{' and '}', when the new name
  // was free; '[' and ']' are never a trail byte of GBK, so the swap is safe.
  static std::string Unbracketed(const std::string& folder, const std::string& skin) {
    std::string renamed = skin;
    std::replace(renamed.begin(), renamed.end(), '[', '{');
    std::replace(renamed.begin(), renamed.end(), ']', '}');
    if (renamed == skin || FileExists(folder + renamed + ".ini") ||
        !RenameFile(folder + skin + ".ini", folder + renamed + ".ini"))
      return skin;
    return renamed;
  }
};

}  // namespace

bool ReadSkinFolders(const std::string& Root, TSkinFolder& Tree, size_t MaxFolders, const std::atomic<bool>* Stop) {
  Tree = {};
  TReader reader{MaxFolders, Stop};
  return reader.Read(Root, 0, Tree);
}

// The thread starts in the initializer list, so worker_ must stay declared after receiver_ and
// stop_, which it uses.
TSkinFolderScan::TSkinFolderScan(std::string Root, std::function<void(TSkinFolder&)> Done)
    : worker_([this, root = std::move(Root), done = std::move(Done)] {
        auto tree = std::make_shared<TSkinFolder>();
        if (!ReadSkinFolders(root, *tree, 0, &stop_)) return;
        QMetaObject::invokeMethod(&receiver_, [done, tree] { done(*tree); }, Qt::QueuedConnection);
      }) {}

// Joining first means nothing can post to receiver_ afterwards; a call still queued is dropped
// when receiver_ is destroyed.
TSkinFolderScan::~TSkinFolderScan() {
  stop_ = true;
  worker_.join();
}
