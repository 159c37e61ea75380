#pragma once
// The plug-in rig in the shape the older binary tests call it: outputs into the caller's
// vectors, the second input optional, sines given by length first.
#include <algorithm>
#include <cmath>
#include <vector>

#include "PluginRig.h"

using rig::kBass;
using rig::kContour;
using rig::kDrive;
using rig::kGainHi;
using rig::kHiMid;
using rig::kInput;
using rig::kLoMid;
using rig::kOutput;
using rig::kStereo;
using rig::kTrafo;
using rig::kTreble;
using rig::Open;
using rig::PluginPath;
using rig::SameBits;

using Buffers = TestHost::DoubleBuffers;

// Runs x through both inputs (y on the second when given) in blocks of `block` frames.
inline void Render(TestHost& host, const std::vector<double>& x, std::vector<double>& left,
                   std::vector<double>& right, const std::vector<double>* second = nullptr,
                   size_t block = 512) {
  rig::Stereo out = rig::Render(host, x, second ? *second : std::vector<double>(), int(block));
  left = std::move(out.left);
  right = std::move(out.right);
}

inline std::vector<double> Sine(double peak, int frames, double f = 1000, double rate = 44100) {
  return rig::Sine(peak, f, rate, frames);
}

inline double Peak(const std::vector<double>& x, size_t from = 0) {
  double peak = 0;
  for (size_t i = from; i < x.size(); ++i) peak = std::fmax(peak, std::fabs(x[i]));
  return peak;
}
