/*
 * Keeps the page buttons in three parallel program-wide lists of flags, captions and image
 * numbers, where one index means one entry. LoadMainFormButtons fills them from the settings key,
 * MainButtons turns them into rows, SaveMainFormButtons writes edited rows back, and
 * LayoutPageButtons places the icons. Loading and saving do nothing while one of the lists is
 * missing.
 */
#include "shell/uPageButtons.h"

#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "shell/FormMainPages.h"
#include "shell/PubLib.h"
#include "wkUnits/wkGlobals.h"

namespace {

// The pages of image numbers 0 to 13 (image 1 has no entry).
constexpr int kPageOfImage[] = {11, 0, 2, 3, 4, 9, 6, 10, 13, 5, 12, 7, 8, 14};

void Fill(TStringList& List, const std::vector<std::string>& Items) {
  List.Clear();
  for (const std::string& item : Items) List.Add(item);
}

}  // namespace

// A text without a final ";" loses its last piece: "1;0;0" gives "1" and "0". Two adjacent ";"
// give an empty piece.
std::vector<std::string> SplitPageList(const std::string& Text) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t p = Text.find(';'); p != std::string::npos; p = Text.find(';', from)) {
    pieces.push_back(Text.substr(from, p - from));
    from = p + 1;
  }
  return pieces;
}

int PageOfImage(int Image) { return Image >= 0 && Image < int(std::size(kPageOfImage)) ? kPageOfImage[Image] : 0; }

std::vector<TPageButton> MainButtons() {
  std::vector<TPageButton> buttons;
  if (!g_MainButtonFlags || !g_MainButtonCaptions || !g_MainButtonImages) return buttons;
  // The shorter list sets the limit, so neither is read past its end. An entry without a flag
  // comes out hidden here, and an image text that is no number becomes -1, which has no page.
  const int count = std::min(g_MainButtonCaptions->Count(), g_MainButtonImages->Count());
  for (int i = 0; i < count; ++i)
    buttons.push_back({i < g_MainButtonFlags->Count() && (*g_MainButtonFlags)[i] == "1", (*g_MainButtonCaptions)[i],
                       StrToIntDef((*g_MainButtonImages)[i], -1)});
  return buttons;
}

void LoadMainFormButtons() {
  if (!g_MainButtonFlags || !g_MainButtonCaptions || !g_MainButtonImages) return;
  std::vector<std::string> flags =
      SplitPageList(win::TIniFile(g_IniFile).ReadString("MainFormMenu", "isVisible", DefaultMainButtonFlags));
  const std::vector<std::string> captions = SplitPageList(MainButtonCaptionsText);
  // A short key, such as one saved with fewer entries, shows the entries it lacks. The count below
  // also relies on there being at least as many flags as captions.
  if (flags.size() < captions.size()) flags.resize(captions.size(), "1");
  Fill(*g_MainButtonFlags, flags);
  Fill(*g_MainButtonCaptions, captions);
  Fill(*g_MainButtonImages, SplitPageList(MainButtonImagesText));
  // Flags after the last caption are kept but not counted.
  g_NavVisibleCount = int(std::count(flags.begin(), flags.begin() + long(captions.size()), "1"));
}

std::string MainButtonsKey(const std::vector<TPageButton>& Rows) {
  std::string key;
  // Loading pairs flags with the built-in captions by position, so the key must follow that order
  // and not the order of Rows. An entry without a row is written as "0".
  for (const std::string& image : SplitPageList(MainButtonImagesText)) {
    const auto row =
        std::find_if(Rows.begin(), Rows.end(), [&](const TPageButton& b) { return b.Image == StrToIntDef(image, -1); });
    key += row != Rows.end() && row->Shown ? "1;" : "0;";
  }
  return key;
}

void SaveMainFormButtons(const std::vector<TPageButton>& Rows) {
  if (!g_MainButtonFlags || !g_MainButtonCaptions || !g_MainButtonImages) return;
  g_MainButtonFlags->Clear();
  g_MainButtonCaptions->Clear();
  g_MainButtonImages->Clear();
  for (const TPageButton& row : Rows) {
    g_MainButtonFlags->Add(row.Shown ? "1" : "0");
    g_MainButtonCaptions->Add(row.Caption);
    g_MainButtonImages->Add(IntToStr(row.Image));
  }
  win::TIniFile(g_IniFile).WriteString("MainFormMenu", "isVisible", MainButtonsKey(Rows));
  g_NavVisibleCount = int(std::count_if(Rows.begin(), Rows.end(), [](const TPageButton& b) { return b.Shown; }));
  g_NavScrollOffset = 0;
}

TPageButtonLayout LayoutPageButtons(const std::vector<TPageButton>& Buttons) {
  TPageButtonLayout layout;
  for (const TPageButton& button : Buttons) {
    const int page = PageOfImage(button.Image);
    if (page == 0) continue;
    if (!button.Shown) {
      layout.Hidden.push_back(page);
      continue;
    }
    // Must run before the push below, while an empty list still marks the first shown entry. The
    // push likewise takes the size as the entry's index, so the third icon stands at twice
    // NavIconStep.
    if (layout.Shown.empty()) layout.OpeningPage = page - 1;
    layout.Shown.push_back({page, int(layout.Shown.size()) * NavIconStep});
  }
  return layout;
}
