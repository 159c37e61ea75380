#pragma once
#include <cstddef>
#include <vector>

struct SignalStats {
  double peak = 0.0;
  double rms = 0.0;
  double CrestFactor() const { return rms > 0.0 ? peak / rms : 0.0; }
};

// Peak and RMS over every sample of an interleaved signal.
SignalStats MeasureSignal(const float* samples, size_t count);

// Average magnitude spectrum of one channel fed a sample at a time (Hann windows of `size`
// samples, half overlapping, `size` a power of two): `size` / 2 + 1 bins from 0 Hz to half
// the sample rate, linear magnitudes, a full-scale sine reading about 1 in its bin.
class SpectrumAverager {
public:
  explicit SpectrumAverager(size_t size);
  void Add(float sample);
  std::vector<double> Magnitudes() const;
  size_t Size() const { return mWindow.size(); }

private:
  std::vector<double> mWindow;
  double mWindowSum = 0.0;
  std::vector<float> mPending;  // the samples of the window being filled
  std::vector<double> mSum;
  size_t mWindows = 0;
};
