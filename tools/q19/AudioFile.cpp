/*
 * Reads and writes audio files through libsndfile, and picks output types and sample formats. A
 * table maps each type name to a libsndfile major format and, for lossy types, to a fixed codec
 * subformat. OutputTypeFor picks a type name from --type or from the extension, and ResolveFormat
 * picks the sample format. AudioWriter then checks the exact combination with sf_format_check
 * before opening anything. AudioReader copies standard input to a temporary file, and refuses
 * channel counts and rates outside the header limits. AudioWriter writes to a temporary file,
 * converting floats to clipped integers where needed; only Commit publishes it, and the destructor
 * deletes it otherwise.
 */
#include "AudioFile.h"

#include "Failure.h"
#include "Interrupts.h"
#include "TextAndFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// One selectable output type: its command-line or extension name, its libsndfile major format, and
// the codec subformat the writer uses whenever the type is lossy.
struct TypeEntry {
  const char* name;
  int major;
  int lossySubformat;  // 0 for types that hold PCM or float samples
};

// The order here sets the order of names in WritableTypes, and so in error messages. ogg and opus
// share the OGG container and differ only in codec.
const TypeEntry kTypes[] = {
    {"wav", SF_FORMAT_WAV, 0},
    {"flac", SF_FORMAT_FLAC, 0},
    {"aiff", SF_FORMAT_AIFF, 0},
    {"caf", SF_FORMAT_CAF, 0},
    {"w64", SF_FORMAT_W64, 0},
    {"rf64", SF_FORMAT_RF64, 0},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

// Other spellings of the same types.
const std::pair<const char*, const char*> kAliases[] = {{"aif", "aiff"}, {"oga", "ogg"}};

// Exact, case-sensitive match against the table. OutputTypeFor lower-cases the name and resolves
// aliases before calling. Returns a pointer into the static table, or null for an unknown name.
const TypeEntry* FindType(const std::string& name) {
  for (const TypeEntry& t : kTypes) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

// Maps an integer or float format to libsndfile subformat bits. Default yields 0, which adds no
// subformat bits when ORed with a major format.
int Subformat(SampleFormat format) {
  switch (format) {
    case SampleFormat::Pcm16: return SF_FORMAT_PCM_16;
    case SampleFormat::Pcm24: return SF_FORMAT_PCM_24;
    case SampleFormat::Pcm32: return SF_FORMAT_PCM_32;
    case SampleFormat::Float: return SF_FORMAT_FLOAT;
    case SampleFormat::Double: return SF_FORMAT_DOUBLE;
    case SampleFormat::Default: break;
  }
  return 0;
}

// These texts serve both as the accepted command-line spellings (ParseSampleFormat matches against
// them) and as the wording of error messages.
const char* FormatName(SampleFormat format) {
  switch (format) {
    case SampleFormat::Pcm16: return "pcm16";
    case SampleFormat::Pcm24: return "pcm24";
    case SampleFormat::Pcm32: return "pcm32";
    case SampleFormat::Float: return "float";
    case SampleFormat::Double: return "double";
    case SampleFormat::Default: break;
  }
  return "default";
}

// Asks libsndfile whether the container accepts the sample format, using a nominal 44100 Hz stereo
// stream. Lossy types have a fixed codec, so they hold only Default. The writer checks the real
// rate and channel count again when it opens.
bool Holds(const TypeEntry& type, SampleFormat format) {
  if (type.lossySubformat) return format == SampleFormat::Default;
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = type.major | Subformat(format);
  return sf_format_check(&info) != 0;
}

// Comma-joined list for error messages, e.g. "wav, flac, aiff" when only those three pass
// Writable.
std::string TypeList() {
  std::string list;
  for (const std::string& name : WritableTypes()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// A type counts as writable when libsndfile accepts it at 48000 Hz stereo, with 16-bit PCM or with
// its codec for lossy types. A rejected type never appears in WritableTypes and never passes
// OutputTypeFor.
bool Writable(const TypeEntry& type) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = type.major | (type.lossySubformat ? type.lossySubformat : SF_FORMAT_PCM_16);
  return sf_format_check(&info) != 0;
}

// Copies standard input into a temporary file: libsndfile reads only some types from a pipe.
std::string SpoolStandardInput() {
  // The temporary copy outlives this function: the reader's destructor, or its own failure paths,
  // remove it.
  std::string path = TemporaryFile("in");
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) Fail(kExitInput, "-: cannot make a temporary copy of standard input");
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    // A read cut short by a signal is retried, unless Interrupted reports an interrupt request;
    // that case falls through to the failure path below.
    if (n < 0 && errno == EINTR && !Interrupted()) continue;
    // n == 0 is end of input, so the copy is complete; an empty input still yields a zero-length
    // file.
    if (n <= 0) {
      bool failed = n < 0;
      std::fclose(out);
      if (failed) {
        std::remove(path.c_str());
        Fail(kExitInput, std::string("-: cannot read standard input (") + std::strerror(errno) + ")");
      }
      return path;
    }
    // A short write leaves a partial copy, so the copy is deleted before the run fails.
    if (std::fwrite(buffer, 1, size_t(n), out) != size_t(n)) {
      std::fclose(out);
      std::remove(path.c_str());
      Fail(kExitInput, "-: cannot make a temporary copy of standard input (disk full?)");
    }
  }
}

// Only the subformat bits are examined. Any encoding other than these five reports Default, which
// ResolveFormat treats as no preference.
SampleFormat FormatOfFile(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16: return SampleFormat::Pcm16;
    case SF_FORMAT_PCM_24: return SampleFormat::Pcm24;
    case SF_FORMAT_PCM_32: return SampleFormat::Pcm32;
    case SF_FORMAT_FLOAT: return SampleFormat::Float;
    case SF_FORMAT_DOUBLE: return SampleFormat::Double;
    default: return SampleFormat::Default;
  }
}

// libsndfile reads a WAV or AIFF file whose data chunk runs past the end of the file up to
// that end, noting "data : 132300 (should be 59920)" in its log. Files written to a pipe
// carry a placeholder length near 2^31 there: they are not cut short.
bool DataChunkCutShort(SNDFILE* file) {
  // The log goes into a zero-filled buffer with one byte held back, so it stays NUL-terminated for
  // strstr even when libsndfile truncates it.
  char log[8192] = {};
  sf_command(file, SFC_GET_LOG_INFO, log, sizeof log - 1);
  // data is the WAV chunk tag and SSND the AIFF one.
  for (const char* tag : {"\ndata : ", "\nSSND : "}) {
    const char* line = std::strstr(log, tag);
    if (!line) continue;
    const char* end = std::strchr(line + 1, '\n');
    const char* should = std::strstr(line, "(should be");
    // The "(should be" note must sit on the same log line as the tag, so a note that belongs to a
    // later line does not count.
    if (!should || (end && should > end)) continue;
    // The declared length is the number right after the tag. In the example above it is 132300,
    // below the threshold, so the file is reported as cut short.
    unsigned long long declared = std::strtoull(line + std::strlen(tag), nullptr, 10);
    if (declared < 0x7FFF0000ULL) return true;
  }
  return false;
}

}  // namespace

// Default is not in the list, so "default" is rejected. On false, format is left unchanged.
bool ParseSampleFormat(const std::string& text, SampleFormat& format) {
  for (SampleFormat f : {SampleFormat::Pcm16, SampleFormat::Pcm24, SampleFormat::Pcm32, SampleFormat::Float,
                         SampleFormat::Double}) {
    if (text == FormatName(f)) {
      format = f;
      return true;
    }
  }
  return false;
}

std::vector<std::string> WritableTypes() {
  std::vector<std::string> names;
  for (const TypeEntry& t : kTypes) {
    if (Writable(t)) names.push_back(t.name);
  }
  return names;
}

// A dot before the last slash belongs to a directory, so "takes.v2/riff" gives "". "Riff.WAV"
// gives "wav", and a trailing dot gives "".
std::string ExtensionOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return LowerCase(path.substr(dot + 1));
}

std::string OutputTypeFor(const std::string& path, const std::string& typeOption) {
  // --type wins over the extension. Either one is lower-cased and mapped through kAliases, so
  // "out.AIF" becomes "aiff".
  std::string name = LowerCase(typeOption.empty() ? ExtensionOf(path) : typeOption);
  for (const auto& alias : kAliases) {
    if (name == alias.first) name = alias.second;
  }
  const TypeEntry* type = FindType(name);
  if (!type || !Writable(*type)) {
    // The message names the most specific cause. A bad --type comes first, then standard output
    // given without --type, then a missing extension, then an unknown or unwritable extension.
    std::string what = !typeOption.empty() ? "unknown output type '" + typeOption + "'"
                       : IsStdio(path)     ? "standard output needs --type"
                       : name.empty()      ? "no extension to tell the output type"
                                           : "unsupported output type '." + name + "'";
    Fail(kExitOutput, path + ": " + what + " (known types: " + TypeList() + ")");
  }
  return name;
}

// An explicit request must fit the type, or the run fails. Lossy types always get Default.
// Otherwise the input's format is kept when the type holds it, else float, else 24-bit PCM. For
// example, a pcm16 input rendered to flac keeps pcm16, while a float input to a type that refuses
// float falls to pcm24.
SampleFormat ResolveFormat(const std::string& path, const std::string& typeName, SampleFormat asked,
                           SampleFormat input) {
  const TypeEntry& type = *FindType(typeName);
  if (asked != SampleFormat::Default) {
    if (!Holds(type, asked)) {
      Fail(kExitOutput, path + ": a " + typeName + " file cannot hold " + FormatName(asked) + " samples");
    }
    return asked;
  }
  if (type.lossySubformat) return SampleFormat::Default;
  if (input != SampleFormat::Default && Holds(type, input)) return input;
  return Holds(type, SampleFormat::Float) ? SampleFormat::Float : SampleFormat::Pcm24;
}

AudioReader::AudioReader(const std::string& path) : mPath(path) {
  std::string file = path;
  // Standard input is spooled first, so sf_open always reads from a regular file.
  if (IsStdio(path)) {
    mSpoolPath = SpoolStandardInput();
    file = mSpoolPath;
  } else {
    // The two access calls are separate so that a missing file and a permission problem give
    // different messages; errno from the second call supplies the reason.
    if (access(path.c_str(), F_OK) != 0) Fail(kExitInput, path + ": no such file");
    if (access(path.c_str(), R_OK) != 0) Fail(kExitInput, path + ": " + std::strerror(errno));
  }
  SF_INFO info{};
  mFile = sf_open(file.c_str(), SFM_READ, &info);
  if (!mFile) {
    // With a null handle, sf_strerror reports why the last sf_open failed.
    std::string reason = sf_strerror(nullptr);
    if (!mSpoolPath.empty()) std::remove(mSpoolPath.c_str());
    Fail(kExitInput, path + ": not a readable audio file (" + reason + ")");
  }
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  // The frame count comes from the header. For a truncated file it can exceed what Read delivers,
  // and HeaderPromisesMore flags that case.
  mFrames = info.frames;
  mFormat = FormatOfFile(info.format);
  // The broadcast chunk is kept only when libsndfile reports one, so the writer can copy it to a
  // WAV or RF64 output.
  mHasBext = sf_command(mFile, SFC_GET_BROADCAST_INFO, &mBext, sizeof mBext) == SF_TRUE;
  mHeaderPromisesMore = DataChunkCutShort(mFile);
  std::string refusal;
  // For example, a 6-channel file or a 4000 Hz file is refused here, each with its own message.
  if (mChannels < 1 || mChannels > kMaxChannels) {
    refusal = std::to_string(mChannels) + " channels; q19 renders mono or stereo files only";
  } else if (mSampleRate < kMinSampleRate || mSampleRate > kMaxSampleRate) {
    refusal = "sample rate " + std::to_string(mSampleRate) + " Hz is outside 8000 to 384000 Hz";
  }
  if (!refusal.empty()) {
    // The destructor does not run for a constructor that throws.
    sf_close(mFile);
    if (!mSpoolPath.empty()) std::remove(mSpoolPath.c_str());
    Fail(kExitInput, path + ": " + refusal);
  }
}

AudioReader::~AudioReader() {
  if (mFile) sf_close(mFile);
  if (!mSpoolPath.empty()) std::remove(mSpoolPath.c_str());
}

int64_t AudioReader::Read(float* interleaved, int64_t maxFrames) {
  // maxFrames must fit the buffer as frames times channels. Near the end, fewer frames come back.
  sf_count_t got = sf_readf_float(mFile, interleaved, maxFrames);
  // A zero count is end of file only when libsndfile reports no error. Otherwise the data is
  // damaged and the run fails.
  if (got < 0 || (got == 0 && sf_error(mFile) != SF_ERR_NO_ERROR)) {
    Fail(kExitInput, mPath + ": damaged audio data (" + sf_strerror(mFile) + ")");
  }
  return got;
}

// Type, format and --no-clobber are all settled before any temporary file exists, so these
// refusals leave nothing behind on disk.
AudioWriter::AudioWriter(const std::string& path, int sampleRate, int channels, const OutputSpec& outSpec,
                         const SF_BROADCAST_INFO* bext)
    : mPath(path), mChannels(channels), mNoClobber(outSpec.noClobber) {
  const TypeEntry* type = FindType(outSpec.type);
  if (!type) Fail(kExitOutput, path + ": unknown output type '" + outSpec.type + "'");
  // No input preference is passed, so Default resolves to float, or to 24-bit PCM when the type
  // cannot hold float.
  mFormat = ResolveFormat(path, outSpec.type, outSpec.format, SampleFormat::Default);
  mLossy = type->lossySubformat != 0;
  // Dither applies only to 16-bit output; 24- and 32-bit output is rounded without it.
  mDither = outSpec.dither && mFormat == SampleFormat::Pcm16;
  // Standard output cannot replace a file, so only real paths are checked here. Commit checks
  // again, in case the file appeared during the render.
  if (mNoClobber && !IsStdio(path) && access(path.c_str(), F_OK) == 0) {
    Fail(kExitOutput, path + ": exists (--no-clobber)");
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = type->major | (mLossy ? type->lossySubformat : Subformat(mFormat));
  // This is the first check with the real rate and channel count; Holds and Writable only tried
  // fixed values.
  if (!sf_format_check(&info)) {
    Fail(kExitOutput, path + ": a " + outSpec.type + " file cannot hold " + std::to_string(sampleRate) +
                          " Hz, " + std::to_string(channels) + "-channel " +
                          (mLossy ? "audio" : FormatName(mFormat)) + " samples");
  }
  mTempPath = IsStdio(path) ? TemporaryFile("out") : TemporaryPathBeside(path);
  mFile = sf_open(mTempPath.c_str(), SFM_WRITE, &info);
  if (!mFile) {
    std::string reason = sf_strerror(nullptr);
    std::remove(mTempPath.c_str());
    Fail(kExitOutput, path + ": cannot be written (" + reason + ")");
  }
  // Only WAV and RF64 outputs receive the broadcast chunk; every other type drops it.
  if (bext && (type->major == SF_FORMAT_WAV || type->major == SF_FORMAT_RF64)) {
    // Carries the time reference, so a re-amp lands where its DI was recorded.
    SF_BROADCAST_INFO copy = *bext;
    sf_command(mFile, SFC_SET_BROADCAST_INFO, &copy, sizeof copy);
  }
  // Float and double outputs store values past full scale as they are; every other output clips
  // them. clipped is therefore fixed before any sample is written.
  mLevels.clipped = mLossy || (mFormat != SampleFormat::Float && mFormat != SampleFormat::Double);
}

AudioWriter::~AudioWriter() {
  if (mFile) sf_close(mFile);
  if (!mCommitted && !mTempPath.empty()) std::remove(mTempPath.c_str());
}

// Levels are measured on the samples as given, before clamping or dither. peak can therefore
// exceed 1.0, and a sample of -1.2 counts as one over.
void AudioWriter::Write(const float* interleaved, int64_t frames) {
  if (frames <= 0) return;
  const size_t count = size_t(frames) * size_t(mChannels);
  for (size_t i = 0; i < count; ++i) {
    double magnitude = std::fabs(double(interleaved[i]));
    mLevels.peak = std::max(mLevels.peak, magnitude);
    mLevels.overs += magnitude > 1.0;
  }
  WriteConverted(interleaved, frames);
}

// Each branch converts into a member buffer that is reused across calls, and any short write fails
// the run.
void AudioWriter::WriteConverted(const float* x, int64_t frames) {
  const size_t count = size_t(frames) * size_t(mChannels);
  sf_count_t written = 0;
  if (mFormat == SampleFormat::Float || mFormat == SampleFormat::Double) {
    if (mFormat == SampleFormat::Double) {
      // sf_writef_double needs doubles, so the floats are widened into mDoubles first.
      mDoubles.assign(x, x + count);
      written = sf_writef_double(mFile, mDoubles.data(), frames);
    } else {
      written = sf_writef_float(mFile, x, frames);
    }
  } else if (mLossy) {
    mFloats.resize(count);
    // Lossy encoders get every sample clamped to [-1, 1].
    for (size_t i = 0; i < count; ++i) mFloats[i] = std::min(1.0f, std::max(-1.0f, x[i]));
    written = sf_writef_float(mFile, mFloats.data(), frames);
  } else {
    // Integers are made here, so that samples beyond full scale clip instead of wrapping
    // around, and so that 16-bit output can be dithered.
    const int bits = mFormat == SampleFormat::Pcm16 ? 16 : mFormat == SampleFormat::Pcm24 ? 24 : 32;
    const double top = std::ldexp(1.0, bits - 1);  // 2^(bits-1)
    // Scale is one less than 2^(bits-1), so +1.0 maps to the largest positive integer. For 16
    // bits, scale is 32767 and the clamp runs from -32768 to 32767.
    const double scale = top - 1.0;
    // Xorshift steps on mNoise. The top 53 bits of the state, times 2^-53, give a value in [0, 1).
    auto uniform = [this] {
      mNoise ^= mNoise << 13;
      mNoise ^= mNoise >> 7;
      mNoise ^= mNoise << 17;
      return double(mNoise >> 11) * (1.0 / 9007199254740992.0);
    };
    mInts.resize(count);
    for (size_t i = 0; i < count; ++i) {
      double v = double(x[i]) * scale;
      if (mDither) v += uniform() - uniform();  // triangular, one step either side
      // Rounding comes after dither and before the clamp, so the clamp works on whole numbers.
      v = std::nearbyint(v);
      mInts[i] = int32_t(std::min(scale, std::max(-top, v)));
    }
    if (bits == 16) {
      // After the clamp, the 16-bit values fit in a short unchanged.
      mShorts.assign(mInts.begin(), mInts.end());
      written = sf_writef_short(mFile, mShorts.data(), frames);
    } else {
      if (bits == 24) {
        // sf_writef_int takes full-range ints, so 24-bit values move to the top 24 bits; 8388607
        // becomes 0x7FFFFF00. The shift goes through uint32_t so negative values shift by their
        // bit pattern.
        for (int32_t& v : mInts) v = int32_t(uint32_t(v) << 8);
      }
      written = sf_writef_int(mFile, mInts.data(), frames);
    }
  }
  if (written != frames) Fail(kExitOutput, mPath + ": write failed (" + sf_strerror(mFile) + ")");
}

void AudioWriter::Commit() {
  // Closing first finishes the file, so a flush error shows up before anything is published. mFile
  // is cleared so the destructor does not close it a second time.
  int status = sf_close(mFile);
  mFile = nullptr;
  if (status != 0) Fail(kExitOutput, mPath + ": write failed (" + sf_error_number(status) + ")");
  // For standard output, the finished temporary file is copied out and then deleted.
  if (IsStdio(mPath)) {
    CopyToStandardOutput(mTempPath);
    std::remove(mTempPath.c_str());
    mCommitted = true;
    return;
  }
  // Second --no-clobber check, covering a file created while the render ran.
  if (mNoClobber && access(mPath.c_str(), F_OK) == 0) {
    Fail(kExitOutput, mPath + ": exists (--no-clobber)");
  }
  mCommitted = true;  // MoveIntoPlace removes the temporary file itself when it fails
  MoveIntoPlace(mTempPath, mPath);
}

// The type comes from the extension alone, and dither keeps its default. Frames are the sample
// count divided by channels, so 88200 stereo samples give 44100 frames.
void WriteAudioFile(const std::string& path, int sampleRate, int channels,
                    const std::vector<float>& interleaved, SampleFormat format) {
  OutputSpec outSpec;
  outSpec.type = OutputTypeFor(path, "");
  outSpec.format = format;
  AudioWriter writer(path, sampleRate, channels, outSpec);
  writer.Write(interleaved.data(), int64_t(interleaved.size()) / channels);
  writer.Commit();
}
