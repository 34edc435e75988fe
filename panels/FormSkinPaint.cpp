// The painting half of the panel: the back buffer, the layered window, the
// item timer, opacity and fades, the show styles and the docking arithmetic.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Containment.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"

namespace {

constexpr uint8_t kLogInfo = 1;
constexpr int kPoofFrame = 128;
constexpr int kPoofFrames = 5;
constexpr int kDockedWidth = 136;

// Item bounds meet R: an edge inside R's span, or the item spanning it, in
// both directions (edges included).
bool Meets(const TRect& Item, const TRect& R) {
  const bool across = (Item.Left >= R.Left && Item.Left <= R.Right) || (Item.Right >= R.Left && Item.Right <= R.Right) ||
                      (Item.Left < R.Left && Item.Right > R.Right);
  const bool down = (Item.Top >= R.Top && Item.Top <= R.Bottom) || (Item.Bottom >= R.Top && Item.Bottom <= R.Bottom) ||
                    (Item.Top < R.Top && Item.Bottom > R.Bottom);
  return across && down;
}

bool IsEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// The second of this wake-up: every panel of one wake-up reads the same.
int CurrentSecond() {
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(vcl::TickNow(), hour, minute, second, msec);
  return second;
}

// The panel is closed once the timer handler that asks for it has returned.
void CloseLater(const std::string& SkinName) {
  vcl::Queue([SkinName] { CloseSkin(SkinName); });
}

}  // namespace

int EffectiveZoom(int Percent) { return Percent < 1 || Percent > MaxZoom ? 100 : Percent; }

int TFrmSkin::ZoomedWidth() const { return SkinWidth * EffectiveZoom(ZoomSize) / 100; }
int TFrmSkin::ZoomedHeight() const { return SkinHeight * EffectiveZoom(ZoomSize) / 100; }

void TFrmSkin::RefreshSkin(bool bNeedRePaint) {
  if (Refreshing) return;
  Refreshing = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{Refreshing};
  // A radio panel that does not play shows no station playing.
  if (ItemKinds.Contains(ikWMPRadio) && g_RadioSkinFile != SkinFileName) {
    std::string line;
    ReadSkinString("Item4", "Item0", line, "", "");
    if (!line.empty()) WriteSkinString("Item4", "Item0", "", "");
  }
  // The items and the panel read the skin file many times a refresh.
  const win::TProfileSnapshot skinFiles;
  LogMessage("Begin refresh Skin", kLogInfo);
  // A full refresh reads the panel's size and background again; a tick
  // paints inside what the last one read.
  if (bNeedRePaint || !backBuffer_ || !background_) {
    // A skin grown too large while open: the panel keeps what it shows, and
    // its timer stops.
    if (!ReadSkinSize()) {
      tmr->SetEnabled(false);
      return;
    }
    background_ = DrawBackground();
  }

  const bool enabled = isEnabled();
  TRect dirty;
  if (bNeedRePaint) {
    dirty = TRect{0, 0, SkinWidth, SkinHeight};
  } else if (enabled && !Items.empty()) {
    bool any = false;
    for (const auto& [section, item] : Items) {
      if (!item->Dirty) continue;
      const TRect b = item->ChangedArea();
      // An item whose paint would change nothing stays as it is.
      if (IsEmpty(b)) {
        item->Dirty = false;
        continue;
      }
      dirty = any ? UnionRect(dirty, b) : b;
      any = true;
    }
    // Nothing changed: the panel, its buffer and its timer stay as they are.
    if (!any) return;
  }
  // What an item drew beyond its bounds goes back to the background with
  // the dirty rectangle too: it is drawn again.
  for (const auto& [section, item] : Items)
    if (!item->Dirty && (Meets(item->Bounds, dirty) || (!IsEmpty(item->Reach) && Meets(item->Reach, dirty))))
      item->Dirty = true;

  // The back buffer of the same size is reused: the window already shows
  // it, so only the dirty rectangle goes back to the bare background and is
  // drawn again, by the dirty items: the others lie outside it.
  const QImage& bare = background_->Image();
  const bool reuse = backBuffer_ && backBuffer_->Image().size() == bare.size();
  if (reuse) {
    QPainter painter(&backBuffer_->Image());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = QRect(QPoint(dirty.Left, dirty.Top), QPoint(dirty.Right - 1, dirty.Bottom - 1)) & bare.rect();
    painter.drawImage(area.topLeft(), bare, area);
  } else {
    backBuffer_ = std::make_unique<gdiplus::TGPBitmap>(bare);
  }
  dirty_ = dirty;
  timerInterval_ = 0;
  timedItemCount_ = 0;
  firstTimedItem_ = nullptr;
  {
    gdiplus::TGPGraphics graphics(*backBuffer_);
    if (reuse)
      graphics.SetClip({float(dirty.Left), float(dirty.Top), float(dirty.Right - dirty.Left),
                        float(dirty.Bottom - dirty.Top)});
    graphics.SetSmoothingMode(gdiplus::TSmoothingMode::AntiAlias);
    for (const auto& [section, item] : Items) {
      // An item that fails to load or paint is left out of this paint; the
      // others are drawn.
      try {
        if (bNeedRePaint && enabled) item->LoadFromSkin();
        if (!reuse || item->Dirty) {
          graphics.ResetReach();
          item->Paint(&graphics);
          const QRect reach = graphics.Reach();
          item->Reach = TRect{reach.left(), reach.top(), reach.left() + reach.width(), reach.top() + reach.height()};
        }
      } catch (...) {
        vcl::ReportCurrentException("paint of " + SkinName + " [" + section + "]");
        graphics.ResetTransform();
        graphics.SetSmoothingMode(gdiplus::TSmoothingMode::AntiAlias);
      }
      if (item->Interval > 0) {
        timerInterval_ = item->Interval;
        if (++timedItemCount_ == 1) firstTimedItem_ = item.get();
      }
    }
  }

  // One item runs the timer at its own interval; otherwise the timer ticks
  // every second and tmrTimer picks the items whose turn it is.
  const bool ownInterval = timerInterval_ != 60 && timedItemCount_ == 1;
  tmr->SetInterval(ownInterval ? timerInterval_ * 1000 : 1000);
  tmr->SetEnabled(timerInterval_ > 0);
  try {
    UpdateLayered();
  } catch (const std::exception&) {
    // The next refresh tries again.
  }
  LogMessage("finished update layer window", kLogInfo);
}

std::unique_ptr<gdiplus::TGPBitmap> TFrmSkin::DrawBackground() const {
  auto layer = std::make_unique<gdiplus::TGPBitmap>(std::max(SkinWidth, 0), std::max(SkinHeight, 0));
  const auto picture = backgroundFile_.empty() ? nullptr : gdiplus::TGPBitmap::FromFile(backgroundFile_);
  if (!picture) return layer;
  TRectRec rect = ParseRectRec(win::TIniFile(SkinFileName).ReadString("system", "BackgroundBitmapRect", "0/0/0/0/0/0"));
  if (rect.Width == 0 || rect.Height == 0) {
    rect.Width = picture->GetWidth();
    rect.Height = picture->GetHeight();
  }
  gdiplus::TGPGraphics graphics(*layer);
  graphics.SetSmoothingMode(gdiplus::TSmoothingMode::AntiAlias);
  DrawStrip(&graphics, picture.get(),
            gdiplus::TGPRectF{float(rect.Left), float(rect.Top), float(rect.Width), float(rect.Height)}, "", 1,
            rect.Align, 0, rect.Horizontal, 1, nullptr);
  return layer;
}

bool TFrmSkin::UpdateLayered() {
  if (!backBuffer_ || SkinWidth <= 0 || SkinHeight <= 0) return false;
  const int zoom = EffectiveZoom(ZoomSize);
  TRect dirty = dirty_;
  // Unscaled and without the poof, the back buffer is the frame itself.
  std::optional<gdiplus::TGPBitmap> frame;
  if (zoom != 100 || CloseFrame >= 0) {
    frame.emplace(ZoomedWidth(), ZoomedHeight());
    gdiplus::TGPGraphics graphics(*frame);
    if (zoom != 100) graphics.SetInterpolationMode(gdiplus::TInterpolationMode::HighQualityBilinear);
    if (CloseFrame < 0) {
      graphics.DrawImage(*backBuffer_, {0, 0, float(frame->GetWidth()), float(frame->GetHeight())},
                         {0, 0, float(SkinWidth), float(SkinHeight)});
    } else {
      // The poof covers the whole panel, whatever the last refresh touched.
      dirty = TRect{0, 0, SkinWidth, SkinHeight};
      if (const auto poof = gdiplus::TGPBitmap::FromFile(g_ResPath + "poofs.png"))
        graphics.DrawImage(*poof, {0, 0, float(SkinWidth), float(SkinHeight)},
                           {float(CloseFrame * kPoofFrame), 0, kPoofFrame, kPoofFrame});
    }
  }
  const auto scaled = [zoom](int v) { return zoom == 100 ? v : static_cast<int>(std::lround(v * zoom / 100.0)); };
  const QRect zoomedDirty(QPoint(scaled(dirty.Left), scaled(dirty.Top)),
                          QPoint(scaled(dirty.Right) - 1, scaled(dirty.Bottom) - 1));
  SetConstantAlpha(constantAlpha_);
  UpdateLayeredRect(frame ? frame->Image() : backBuffer_->Image(), zoomedDirty, pos());
  return true;
}

void TFrmSkin::SetPanelAlpha(int Percent) {
  constantAlpha_ = static_cast<uint8_t>(std::min(std::max(Percent, 0) * 255 / 100, 255));
  SetConstantAlpha(constantAlpha_);
  UpdateLayered();
}

void TFrmSkin::SetAlphaBlendValue(int Percent) {
  AlphaBlendValue = static_cast<uint16_t>(std::max(Percent, 0));
  SetPanelAlpha(AlphaBlendValue);
}

void TFrmSkin::SetZoom(int Percent) {
  ZoomSize = static_cast<uint16_t>(std::max(Percent, 0));
  RefreshSkin(true);
}

void TFrmSkin::tmrTimer() {
  bool ticked = false;
  const auto tick = [&ticked](TItem* item) {
    item->Dirty = true;
    item->Tick();
    ticked = true;
  };
  if (timedItemCount_ == 1 && firstTimedItem_) {
    if (timerInterval_ != 60 || CurrentSecond() == 1) tick(firstTimedItem_);
  } else {
    const int second = CurrentSecond();
    for (const auto& [section, item] : Items) {
      const int interval = item->Interval;
      if (interval == 0) continue;
      if (interval == 60 ? second == 1 : g_TickCount % interval == 0) tick(item.get());
    }
  }
  if (ticked) RefreshSkin(false);
}

void TFrmSkin::tmrFadeInTimer() {
  tmrFadeOut->SetEnabled(false);
  if (FadeAlpha + 4 < AlphaBlendValue) {
    FadeAlpha += 4;
    SetPanelAlpha(FadeAlpha);
  } else {
    tmrFadeIn->SetEnabled(false);
    SetPanelAlpha(AlphaBlendValue);
  }
}

void TFrmSkin::tmrFadeOutTimer() {
  if (CloseFrame < 0) {
    if (FadeAlpha > 4) {
      FadeAlpha -= 4;
      SetAlphaBlendValue(FadeAlpha - 4);
      return;
    }
  } else {
    UpdateLayered();
    if (++CloseFrame < kPoofFrames) return;
  }
  tmrFadeOut->SetEnabled(false);
  CloseLater(SkinName);
}

void TFrmSkin::actCloseSkinExecute() {
  // A fade-in still running would hold the fade-out back.
  tmrFadeIn->SetEnabled(false);
  if (SkinFormAniEffect == 1) {
    tmrFadeOut->SetEnabled(true);
  } else if (SkinFormAniEffect == 2) {
    CloseFrame = 0;
    tmrFadeOut->SetEnabled(true);
  } else {
    CloseSkin(SkinName);
  }
}

void TFrmSkin::ApplyShowStyle() {
  SetMousePassThrough(MousePenetrate);
  SetMode(FormShowStyle == 1   ? vcl::TLayeredMode::Desktop
          : FormShowStyle == 2 ? vcl::TLayeredMode::StayOnTop
                               : vcl::TLayeredMode::Plain);
  if (FormShowStyle == 2) RaiseSideWindowsOnTop(*this);
}

void TFrmSkin::ZoomForSidebar() {
  if (width() > kDockedWidth && SkinWidth > 0)
    ZoomSize = static_cast<uint16_t>(std::nearbyint(13600.0 / SkinWidth));  // a half goes to the even one
}

void TFrmSkin::SetDocked(bool Value) {
  Docked = Value;
  if (Value) {
    CloseEditorsOf(SkinFileName);
    ZoomForSidebar();
  } else {
    ZoomSize = 100;
  }
  const win::TIniFile ini(g_SkinIniFile);
  ini.WriteBool(SkinName, "ZoomEnable", ZoomSize != 100);
  if (ZoomSize != 100) ini.WriteInteger(SkinName, "ZoomSize", ZoomSize);
  RefreshSkin(true);
}

void DockPanel(TDockBar& Bar, TFrmSkin* P) {
  auto& list = Bar.Panels;
  const TFrmSkin* last = list.empty() ? nullptr : list.back();
  if (!last || P->y() >= last->y() + last->height() || P->x() + P->width() < Bar.Bounds.Left) {
    list.push_back(P);
  } else {
    const auto before =
        std::find_if(list.begin(), list.end(), [P](const TFrmSkin* D) { return P->y() < D->y() + D->height(); });
    list.insert(before, P);
  }
  CloseSideWindows(*P);
  P->CloseSettingsDialog();
}

void UndockPanel(TDockBar& Bar, TFrmSkin* P) {
  const auto found = std::find(Bar.Panels.begin(), Bar.Panels.end(), P);
  if (found == Bar.Panels.end()) return;
  Bar.Panels.erase(found);
  ArrangeDockedPanels(Bar, nullptr, DesktopRect());
}

void ArrangeDockedPanels(TDockBar& Bar, TFrmSkin* P, const TRect& Desktop) {
  auto& list = Bar.Panels;
  if (list.empty()) return;
  const auto middle = [](const TFrmSkin* D) { return D->y() + D->height() / 2; };
  const auto moveTo = [&list](int from, int to) {
    TFrmSkin* panel = list[from];
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, panel);
  };
  const auto found = std::find(list.begin(), list.end(), P);
  if (P && found != list.end()) {
    const int c = static_cast<int>(found - list.begin()), last = static_cast<int>(list.size()) - 1;
    if (P->x() + P->width() >= Bar.Bounds.Left) {
      if ((c > 0 && P->y() < middle(list[c - 1])) || c == last) {
        for (int i = 0; i < c; ++i)
          if (P->y() < middle(list[i])) {
            moveTo(c, i);
            break;
          }
      } else {
        if (P->y() + P->height() <= middle(list[c + 1])) return;
        for (int i = last; i > c; --i)
          if (middle(list[i]) < P->y() + P->height()) {
            moveTo(c, i);
            break;
          }
      }
    } else if (c != last) {
      moveTo(c, last);
    }
  }
  int y = Bar.Bounds.Top + 40;
  for (TFrmSkin* D : list) {
    if (y < Bar.Bounds.Bottom && y + D->height() > Bar.Bounds.Bottom) y = Desktop.Bottom;
    bool moved = false;
    if (D != P && D->y() != y) {
      D->move(D->x(), y);
      moved = true;
    }
    if (!P && D->x() + D->width() != Bar.Bounds.Right) {
      D->move(Bar.Bounds.Right - D->width(), D->y());
      moved = true;
    }
    if (moved) D->SavePanelPosition();
    y += D->height() + 5;
  }
}
