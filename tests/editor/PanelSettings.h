#pragma once
// The two panel settings with golden images: the defaults, and one with every control
// moved (plain values in each parameter's range, as q19's --set takes them).
#include <string>
#include <utility>
#include <vector>

using PanelSetting = std::vector<std::pair<std::string, double>>;

inline const PanelSetting& SecondPanelSetting() {
  static const PanelSetting setting = {{"Input", 0.1},   {"Drive", 1.0},      {"Bass", 0.0},
                                       {"Lo Mid", 0.25}, {"Hi Mid", 0.75},    {"Treble", 0.9},
                                       {"Contour", 1.0}, {"Gain Lo/Hi", 0.0}, {"Output", 0.3},
                                       {"Trafo", 1.0},   {"Stereo", 1.0}};
  return setting;
}
