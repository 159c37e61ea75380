/*
 * Measures the peak and RMS of a sample buffer and builds an averaged magnitude spectrum.
 * SpectrumAverager collects samples in mPending. Whenever a full window is there, Add applies the
 * Hann window, transforms it with Fft, adds the bin magnitudes to mSum and drops the first half.
 * Magnitudes scales the sums at the end.
 */
#include "SignalStats.h"

#include <cmath>
#include <complex>

SignalStats MeasureSignal(const float* samples, size_t count) {
  SignalStats stats;
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    double x = samples[i];
    stats.peak = std::fmax(stats.peak, std::fabs(x));
    sum += x * x;
  }
  // An empty buffer gives an RMS of 0.
  stats.rms = count ? std::sqrt(sum / double(count)) : 0.0;
  return stats;
}

namespace {

// In-place radix-2 FFT; size is a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Reorders the array into bit-reversed index order before the butterfly passes.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    double angle = -2.0 * M_PI / double(len);
    std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace

SpectrumAverager::SpectrumAverager(size_t size) : mWindow(size), mSum(size / 2 + 1, 0.0) {
  for (size_t i = 0; i < size; ++i) {
    // A periodic Hann window (dividing by size rather than size - 1); its sum is about size / 2.
    mWindow[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(size));
    mWindowSum += mWindow[i];
  }
  mPending.reserve(size);
}

void SpectrumAverager::Add(float sample) {
  mPending.push_back(sample);
  if (mPending.size() < mWindow.size()) return;
  std::vector<std::complex<double>> frame(mWindow.size());
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = double(mPending[i]) * mWindow[i];
  Fft(frame);
  for (size_t k = 0; k < mSum.size(); ++k) mSum[k] += std::abs(frame[k]);
  ++mWindows;
  // The next window starts half way into this one.
  mPending.erase(mPending.begin(), mPending.begin() + long(mWindow.size() / 2));
}

std::vector<double> SpectrumAverager::Magnitudes() const {
  // A full-scale sine's bin sums to about windowSum / 2 per window, so 2 / (windowSum * windows)
  // brings it to about 1; with no full window yet, every bin is 0.
  double scale = mWindows ? 2.0 / (mWindowSum * double(mWindows)) : 0.0;
  std::vector<double> magnitude = mSum;
  for (double& m : magnitude) m *= scale;
  return magnitude;
}
