#pragma once
#include "SignalStats.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture of one render, gathered while the audio streams past so that long renders need
// no copy of their samples: the waveforms of the input and of the output's left channel
// (level against time) above their average spectra (level against log frequency), each
// with a title, axis names, tick labels and a legend. Saved as PNG.
class RenderPicture {
public:
  explicit RenderPicture(int sampleRate);
  // in: interleaved frames of inChannels channels (the first is drawn); out: interleaved stereo.
  void Add(const float* in, int inChannels, const float* out, int frames);
  // Throws Failure (kExitOutput) when the file cannot be written.
  void Save(const std::string& path, const std::string& title) const;

  // Smallest and largest sample of every stretch of frames, in order.
  struct Envelope {
    std::vector<float> low, high;
    float stretchLow = 0.0f, stretchHigh = 0.0f;
    int inStretch = 0;
    void Add(float sample);
  };

private:
  int mSampleRate;
  int64_t mFrames = 0;
  Envelope mInput, mOutput;
  SpectrumAverager mInputSpectrum, mOutputSpectrum;
};

// The four transfer curves of a voicing's triode tables against grid voltage.
void SaveTablePlot(const std::string& path, const std::string& title, const double* const tables[4],
                   int size);
