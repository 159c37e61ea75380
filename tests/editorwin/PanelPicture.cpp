/*
 * Composes the expected panel picture from three PNG images held in file-scope bitmaps.
 * LoadPanelImages must succeed before AreaOf, CentreX, CentreY or ExpectedPanel run, because they
 * dereference those bitmaps. ExpectedPanel draws each control from a vertical strip of equal
 * frames; FrameIndex picks the frame from the normalised value, and the frame height is the strip
 * height divided by the frame count. ExpectedPanel and LoadPicture both flatten a bitmap row by
 * row into a Picture.
 */
#include "PanelPicture.h"

#include <memory>

#include "Compositing.h"
#include "ImageLoading.h"
#include "MemoryBitmap.h"

// Each entry is parameter, x, y and knob flag. The entries are not in parameter order (8 comes
// before 6), so ControlOf searches the table instead of indexing it. ExpectedPanel draws in this
// order.
const PanelControl kPanelControls[kParameterCount] = {
    {0, 90, 10, true},  {1, 155, 10, true}, {2, 218, 10, true},  {3, 279, 10, true},
    {4, 340, 10, true}, {5, 402, 10, true}, {8, 550, 10, true},  {6, 465, 6, false},
    {7, 498, 6, false}, {9, 642, 6, false}, {10, 613, 6, false},
};

namespace {
std::unique_ptr<RasterBitmap> gBackground, gKnobs, gButtons;
constexpr int kKnobFrames = 61;
constexpr int kButtonFrames = 2;

int FrameHeight(const RasterBitmap& strip, int frames) {
  // Integer division: if a strip's height is not a multiple of the frame count, the leftover rows
  // at the bottom are never drawn.
  return strip.Height() / frames;
}

// The frame a value shows: the nearest of the strip's equally spaced positions.
int FrameIndex(double value, int frames) {
  // Rounds to the nearest frame. With 61 frames, 0.5 gives int(30.5) = 30 and 1.0 gives 60. With 2
  // frames, 0.49 gives frame 0 and 0.5 gives frame 1. The clamps keep values outside 0..1 on the
  // first or last frame.
  int frame = int(0.5 + value * (frames - 1));
  if (frame < 0) frame = 0;
  if (frame > frames - 1) frame = frames - 1;
  return frame;
}
}  // namespace

const PanelControl& ControlOf(int param) {
  for (const PanelControl& c : kPanelControls) {
    if (c.param == param) return c;
  }
  // An unknown parameter falls back to the first control rather than failing.
  return kPanelControls[0];
}

PixelArea AreaOf(const PanelControl& c) {
  const int w = c.isKnob ? gKnobs->Width() : gButtons->Width();
  const int h = c.isKnob ? FrameHeight(*gKnobs, kKnobFrames) : FrameHeight(*gButtons, kButtonFrames);
  // The area is the strip's full width and one frame's height, with right and bottom exclusive.
  return PixelArea{c.x, c.y, c.x + w, c.y + h};
}

int CentreX(const PanelControl& c) {
  const PixelArea a = AreaOf(c);
  // Integer midpoint, rounded down for odd sizes.
  return (a.left + a.right) / 2;
}

int CentreY(const PanelControl& c) {
  const PixelArea a = AreaOf(c);
  return (a.top + a.bottom) / 2;
}

bool LoadPanelImages(const std::string& imageDir, std::string& error) {
  struct {
    const char* file;
    std::unique_ptr<RasterBitmap>* into;
  } images[] = {{"Q19.png", &gBackground}, {"q19knob60x3660.png", &gKnobs}, {"q19_buttonled.png", &gButtons}};
  for (auto& image : images) {
    const std::string path = imageDir + "/" + image.file;
    // Replaces any image from an earlier call. If a later file fails, the images already loaded
    // stay in place.
    image.into->reset(LoadPngFile(path.c_str(), true, nullptr));
    if (!*image.into) {
      error = "cannot read " + path;
      return false;
    }
  }
  return true;
}

Picture ExpectedPanel(const double* values) {
  MemoryBitmap panel(gBackground->Width(), gBackground->Height());
  // The background is copied opaque. The frames that follow use their own alpha, so transparent
  // parts of a frame show the background.
  Blit(&panel, gBackground.get(), 0, 0, nullptr, 1.0f, RasterModeCopy);
  for (const PanelControl& c : kPanelControls) {
    const RasterBitmap& strip = c.isKnob ? *gKnobs : *gButtons;
    const int frames = c.isKnob ? kKnobFrames : kButtonFrames;
    const int h = FrameHeight(strip, frames);
    // The source row is frame index times frame height; for example, a knob at 0.5 starts at row
    // 30 * h of the strip.
    BlitRect(&panel, &strip, c.x, c.y, 0, FrameIndex(values[c.param], frames) * h, strip.Width(), h, 1.0f,
             RasterModeCopy | RasterUseSourceAlpha);
  }
  Picture picture;
  picture.width = panel.Width();
  picture.height = panel.Height();
  for (int y = 0; y < panel.Height(); ++y) {
    // RowSpan is the step between rows in 32-bit words. Only the first Width words of each row go
    // into the picture.
    const uint32_t* row = panel.Bits() + size_t(y) * size_t(panel.RowSpan());
    picture.pixels.insert(picture.pixels.end(), row, row + panel.Width());
  }
  return picture;
}

Picture LoadPicture(const std::string& path) {
  Picture picture;
  std::unique_ptr<RasterBitmap> image(LoadPngFile(path.c_str(), true, nullptr));
  // An unreadable file gives width and height 0 and no pixels.
  if (!image) return picture;
  picture.width = image->Width();
  picture.height = image->Height();
  for (int y = 0; y < image->Height(); ++y) {
    const uint32_t* row = image->Bits() + size_t(y) * size_t(image->RowSpan());
    picture.pixels.insert(picture.pixels.end(), row, row + image->Width());
  }
  return picture;
}
