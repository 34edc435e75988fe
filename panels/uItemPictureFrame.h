#pragma once
// The picture-frame item: a slide show of the pictures of a folder, one
// picture per tick, each shrunk to a maximum size and framed by eight edge
// and corner pictures.
#include <memory>
#include <string>
#include <vector>

#include "panels/uItem.h"

class TItemPictureFrame : public TItem {
 public:
  using TItem::TItem;

  // Starts the show again from its first picture.
  void SetSection(const std::string& Section) override;
  // Reads the keys, the frame and the folder's list of pictures.
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Moves on to the next picture, the first again after the last.
  void Tick() override;

  // The size a picture of Width x Height is drawn at: shrunk so that, frame
  // included, its longer side takes MaxSize pixels when it is larger.
  void FitPicture(int& Width, int& Height) const;

  std::string FramePath, BitmapPath;  // folders ending in '/'; '' for none
  using TPicture = std::shared_ptr<const gdiplus::TGPBitmap>;
  TPicture FrameTopLeft, FrameTop, FrameTopRight, FrameLeft, FrameRight, FrameBottomLeft, FrameBottom, FrameBottomRight;
  TPicture BackPicture;
  int PictureIndex = -1;  // the picture shown; -1 before the first
  int MaxSize = 200;
  int TopHeight = 0, BottomHeight = 0, LeftWidth = 0, RightWidth = 0;  // 0 without a frame
  std::vector<std::string> Pictures;  // names in BitmapPath, in name order without regard to case
  int InnerLeft = 0, InnerTop = 0, InnerRight = 0, InnerBottom = 0;  // where the picture lies
  // The picture shown, decoded at its drawn size once per slide; nullptr
  // when its file could not be read.
  std::unique_ptr<gdiplus::TGPBitmap> Slide;

 private:
  void LoadSlide();
  void DrawFrame(gdiplus::TGPGraphics& Graphics) const;

  bool slideLoaded_ = false;  // Slide belongs to PictureIndex
};

// True for the picture extensions the slide show takes (".jpg", ".png",
// ".bmp", ".gif", without regard to case).
bool IsSlideFile(const std::string& FileName);
