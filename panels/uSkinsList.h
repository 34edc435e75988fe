#pragma once
// Every open panel, in the order of opening, keyed by SkinName. The list
// owns the panels. GUI thread only; RefreshKindFromAnyThread hands the
// request over.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "panels/uItem.h"

class TFrmSkin;

class TSkinsList {
 public:
  TSkinsList() = default;
  ~TSkinsList();
  TSkinsList(const TSkinsList&) = delete;
  TSkinsList& operator=(const TSkinsList&) = delete;

  // Frees every panel, last first; they keep "Enable" = 1.
  void Clear();
  int Count() const;
  // nullptr / '' outside the list.
  TFrmSkin* GetItem(int Index) const;
  std::string GetKey(int Index) const;
  // A new hidden panel appended under SkinName; its index.
  int Add(const std::string& SkinName);
  // -1 when SkinName (lower-cased) has no panel.
  int IndexOf(const std::string& SkinName) const;
  // Closes the panel at Index: its side windows and the main window's
  // sound when it plays the panel's, "Enable" := 0, the script's
  // "SkinOnClose", destruction.
  void Delete(int Index);
  // Full refresh of the panel at Index (every panel when Index < 0) that
  // holds Kind.
  void RefreshKind(int Index, unsigned Kind);
  void RefreshKindByName(const std::string& SkinName, unsigned Kind);

  bool Busy = false;

 private:
  std::vector<std::pair<std::string, TFrmSkin*>> items_;
};

extern TSkinsList* g_SkinsList;

// RefreshKind / RefreshKindByName from any thread, run on the GUI thread.
void QueueRefreshKind(int Index, unsigned Kind);
void QueueRefreshKindByName(const std::string& SkinName, unsigned Kind);
