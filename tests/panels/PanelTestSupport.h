#pragma once
// The panel-wide variables pointed at a test's own folder (skins folder,
// panel state file, resource folder) with an open-panel list, and a small
// item registered under the test Type "fill" that paints its bounds in one
// colour and records what the panel asks of it.
#include <QColor>
#include <QImage>
#include <string>
#include <vector>

#include "panels/FormSkin.h"
#include "panels/uItem.h"
#include "panels/uSkinsList.h"
#include "tests/TestSupport.h"

// Calls of the fill items, as "Load Item1", "Paint Item1" (or "Paint Item1
// dirty" when it is dirty then), "Tick Item1".
extern std::vector<std::string> g_FillCalls;
// Run by a fill item whose key Nested is 1, inside its Paint; and by every
// fill item when it is destroyed.
extern std::function<void(TItem*)> g_FillOnPaint, g_FillOnDestroy;

class TPanelFixture {
 public:
  TPanelFixture();
  ~TPanelFixture();
  TPanelFixture(const TPanelFixture&) = delete;
  TPanelFixture& operator=(const TPanelFixture&) = delete;

  std::string Skins() const { return dir_ / "skins/"; }
  std::string StateFile() const { return dir_ / "SkinList.ini"; }
  // Writes skins/Name (folders made as needed).
  void WriteSkin(const std::string& Name, const std::string& Ini) const;
  // A PNG of one colour in the skins folder.
  void WritePicture(const std::string& Name, int Width, int Height, QColor Color) const;
  // The poof strip in the resource folder: frame n is Colors[n].
  void WritePoofs(const std::vector<QColor>& Colors) const;
  // The open panel of the key, or nullptr.
  TFrmSkin* Panel(const std::string& Key) const;

 private:
  TempDir dir_;
};

// The pixel of the panel's back buffer / its window layer.
QColor BufferPixel(const TFrmSkin& Panel, int X, int Y);
QColor LayerPixel(const TFrmSkin& Panel, int X, int Y);

// Logging to a file of the test's own while it lives.
class TLogToFile {
 public:
  TLogToFile();
  ~TLogToFile();
  // Waits until the log holds Text.
  bool WaitFor(const std::string& Text) const;

 private:
  TempDir dir_;
};
