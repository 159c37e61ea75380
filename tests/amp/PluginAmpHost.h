#pragma once
// The amp plug-in binaries opened by the test host, and block rendering through them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestHost.h"

enum { kInput, kDrive, kBass, kLoMid, kHiMid, kTreble, kContour, kGainHi, kOutput, kTrafo, kStereo };

inline std::string PluginPath(const char* voicing) {
  return std::string(ZORV_PLUGIN_DIR) + "/ZORV_Q19_1.6_" + voicing + ZORV_PLUGIN_SUFFIX;
}

inline std::unique_ptr<TestHost> Open(const char* voicing) {
  auto host = std::make_unique<TestHost>();
  std::string error;
  if (!host->Load(PluginPath(voicing), error) || !host->Create()) return nullptr;
  host->Dispatch(effOpen);
  return host;
}

using Buffers = TestHost::DoubleBuffers;

// Runs x through both inputs (y on the second when given) in blocks of `block` frames.
inline void Render(TestHost& host, const std::vector<double>& x, std::vector<double>& left,
                   std::vector<double>& right, const std::vector<double>* second = nullptr,
                   size_t block = 512) {
  left.assign(x.size(), 0.0);
  right.assign(x.size(), 0.0);
  for (size_t start = 0; start < x.size(); start += block) {
    const size_t n = std::min<size_t>(block, x.size() - start);
    Buffers in(2, std::vector<double>(n)), out(2, std::vector<double>(n, -7.0));
    for (size_t i = 0; i < n; ++i) {
      in[0][i] = x[start + i];
      in[1][i] = second ? (*second)[start + i] : x[start + i];
    }
    host.ProcessDouble(in, out, VstInt32(n));
    std::copy(out[0].begin(), out[0].end(), left.begin() + start);
    std::copy(out[1].begin(), out[1].end(), right.begin() + start);
  }
}

inline std::vector<double> Sine(double peak, int frames, double f = 1000, double rate = 44100) {
  std::vector<double> x(frames);
  for (int i = 0; i < frames; ++i) x[i] = peak * std::sin(6.283185307179586 * f * i / rate);
  return x;
}

inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

inline double Peak(const std::vector<double>& x, size_t from = 0) {
  double peak = 0;
  for (size_t i = from; i < x.size(); ++i) peak = std::fmax(peak, std::fabs(x[i]));
  return peak;
}
