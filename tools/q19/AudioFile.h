#pragma once
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

// Sample rates and channel counts q19 renders; anything else is refused with a message.
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 2;

// "-" names standard input or output.
inline bool IsStdio(const std::string& path) {
  return path == "-";
}

enum class SampleFormat { Default, Pcm16, Pcm24, Pcm32, Float, Double };

// Parses "pcm16", "pcm24", "pcm32", "float" or "double".
bool ParseSampleFormat(const std::string& text, SampleFormat& format);

// Output file types by name ("wav", "flac", ...): those the installed libsndfile writes.
std::vector<std::string> WritableTypes();
// The type named by --type, or else by the path's extension; throws Failure (kExitOutput)
// listing the known types.
std::string OutputTypeFor(const std::string& path, const std::string& typeOption);
std::string ExtensionOf(const std::string& path);  // lower case, without the dot

// Streams interleaved float frames out of an audio file, or out of standard input.
class AudioReader {
public:
  explicit AudioReader(const std::string& path);  // throws Failure naming the file
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  const std::string& Path() const { return mPath; }
  int SampleRate() const { return mSampleRate; }
  int Channels() const { return mChannels; }
  int64_t Frames() const { return mFrames; }       // as the header says
  SampleFormat Format() const { return mFormat; }  // Default when not plain PCM or float
  // The header promised more audio than the file holds (a cut-off download or copy).
  bool HeaderPromisesMore() const { return mHeaderPromisesMore; }
  // The WAV broadcast chunk, when the file has one.
  const SF_BROADCAST_INFO* BroadcastInfo() const { return mHasBext ? &mBext : nullptr; }
  // Reads up to maxFrames frames; returns the number read (0 at the end).
  int64_t Read(float* interleaved, int64_t maxFrames);

private:
  std::string mPath;
  std::string mSpoolPath;  // standard input copied to a file, so every type can be read
  SNDFILE* mFile = nullptr;
  int mSampleRate = 0;
  int mChannels = 0;
  int64_t mFrames = 0;
  SampleFormat mFormat = SampleFormat::Default;
  SF_BROADCAST_INFO mBext{};
  bool mHasBext = false;
  bool mHeaderPromisesMore = false;
};

struct OutputSpec {
  std::string type;  // a name from WritableTypes()
  SampleFormat format = SampleFormat::Default;
  bool dither = true;      // TPDF dither on 16-bit outputs
  bool noClobber = false;  // refuse to replace an existing file
};

// What the writer saw of the signal: integer and lossy outputs clip at full scale, float
// outputs keep what lies above it.
struct LevelReport {
  double peak = 0.0;     // largest magnitude before conversion
  int64_t overs = 0;     // samples beyond full scale
  bool clipped = false;  // those samples were clipped (false: kept in a float output)
};

// The output format a render gets: the one asked for, else the input's when the type holds it.
SampleFormat ResolveFormat(const std::string& path, const std::string& type, SampleFormat asked,
                           SampleFormat input);

// Writes a file (or standard output). The samples go to a temporary file, moved into place
// (or copied to standard output) by Commit(): a failed render leaves no partial output.
class AudioWriter {
public:
  AudioWriter(const std::string& path, int sampleRate, int channels, const OutputSpec& outSpec,
              const SF_BROADCAST_INFO* bext = nullptr);
  ~AudioWriter();  // removes the temporary file unless committed
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void Write(const float* interleaved, int64_t frames);
  void Commit();
  const LevelReport& Levels() const { return mLevels; }
  SampleFormat Format() const { return mFormat; }

private:
  void WriteConverted(const float* interleaved, int64_t frames);
  std::string mPath;
  std::string mTempPath;
  SNDFILE* mFile = nullptr;
  int mChannels = 0;
  SampleFormat mFormat = SampleFormat::Default;
  bool mLossy = false;
  bool mDither = false;
  bool mNoClobber = false;
  bool mCommitted = false;
  uint64_t mNoise = 0x9E3779B97F4A7C15ULL;  // fixed seed: renders repeat bit for bit
  LevelReport mLevels;
  std::vector<int32_t> mInts;
  std::vector<short> mShorts;
  std::vector<double> mDoubles;
  std::vector<float> mFloats;
};

// Writes a whole mono or interleaved signal (used by the demo).
void WriteAudioFile(const std::string& path, int sampleRate, int channels,
                    const std::vector<float>& interleaved, SampleFormat format);
