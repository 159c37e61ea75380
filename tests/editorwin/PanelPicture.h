#pragma once
// What the amp's panel must look like for given parameter values, composed here from the
// panel's image files independently of the editor: the background, then each knob's and
// switch's frame for its value drawn over it with the frame's alpha.
#include <string>

#include "WindowPixels.h"

constexpr int kPanelWidth = 800;
constexpr int kPanelHeight = 78;
constexpr int kParameterCount = 11;

// Places of the controls on the panel.
struct PanelControl {
  int param;
  int x, y;     // top-left corner
  bool isKnob;  // a 60 by 60 knob; otherwise a switch
};
extern const PanelControl kPanelControls[kParameterCount];
const PanelControl& ControlOf(int param);
PixelArea AreaOf(const PanelControl& c);
int CentreX(const PanelControl& c);
int CentreY(const PanelControl& c);

// Loads the three images from imageDir; false with a message when one cannot be read.
bool LoadPanelImages(const std::string& imageDir, std::string& error);
// The panel for normalised values[kParameterCount] (images loaded first).
Picture ExpectedPanel(const double* values);
// A PNG file as a picture; empty when it cannot be read.
Picture LoadPicture(const std::string& path);
