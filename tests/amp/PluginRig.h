#pragma once
// The amp through a real plug-in binary: loading a voicing, bringing it up like a host,
// and rendering whole signals block by block through either process callback.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestHost.h"

namespace rig {

enum Param { kInput, kDrive, kBass, kLoMid, kHiMid, kTreble, kContour, kGainHi, kOutput, kTrafo, kStereo };

inline std::string PluginPath(const std::string& voicing) {
  return std::string(ZORV_PLUGIN_DIR) + "/ZORV_Q19_1.6_" + voicing + ZORV_PLUGIN_SUFFIX;
}

// Loaded, created and opened; rate and block size told before any parameter, like a DAW.
inline std::unique_ptr<TestHost> Open(const std::string& voicing, double rate = 0, int block = 0) {
  auto host = std::make_unique<TestHost>();
  std::string error;
  if (!host->Load(PluginPath(voicing), error) || !host->Create()) return nullptr;
  host->Dispatch(effOpen);
  if (rate > 0) host->Dispatch(effSetSampleRate, 0, 0, nullptr, float(rate));
  if (block > 0) host->Dispatch(effSetBlockSize, 0, block);
  return host;
}

struct Stereo {
  std::vector<double> left, right;
};

// Runs x (and y on the second input, x again when y is empty) in blocks of `block` frames
// through processDoubleReplacing, or processReplacing when useFloat is set.
inline Stereo Render(TestHost& host, const std::vector<double>& x, const std::vector<double>& y = {},
                     int block = 512, bool useFloat = false) {
  const std::vector<double>& second = y.empty() ? x : y;
  Stereo out;
  out.left.assign(x.size(), 0.0);
  out.right.assign(x.size(), 0.0);
  TestHost::DoubleBuffers din(2, std::vector<double>(block)), dout(2, std::vector<double>(block));
  TestHost::FloatBuffers fin(2, std::vector<float>(block)), fout(2, std::vector<float>(block));
  for (size_t start = 0; start < x.size(); start += block) {
    const int n = int(std::min<size_t>(block, x.size() - start));
    if (useFloat) {
      for (int i = 0; i < n; ++i) {
        fin[0][i] = float(x[start + i]);
        fin[1][i] = float(second[start + i]);
        fout[0][i] = fout[1][i] = -7.0f;
      }
      host.ProcessReplacing(fin, fout, n);
      for (int i = 0; i < n; ++i) {
        out.left[start + i] = fout[0][i];
        out.right[start + i] = fout[1][i];
      }
    } else {
      for (int i = 0; i < n; ++i) {
        din[0][i] = x[start + i];
        din[1][i] = second[start + i];
        dout[0][i] = dout[1][i] = -7.0;
      }
      host.ProcessDouble(din, dout, n);
      std::copy(dout[0].begin(), dout[0].begin() + n, out.left.begin() + start);
      std::copy(dout[1].begin(), dout[1].begin() + n, out.right.begin() + start);
    }
  }
  return out;
}

inline std::vector<double> Sine(double peak, double f, double rate, int frames) {
  std::vector<double> x(frames);
  for (int i = 0; i < frames; ++i) x[i] = peak * std::sin(6.283185307179586 * f * i / rate);
  return x;
}

inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace rig
