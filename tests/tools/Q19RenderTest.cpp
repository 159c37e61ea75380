// q19 render as users and scripts meet it: levels beyond full scale, interruptions, exact
// settings, channels, damaged input, pipes through sox, many files at once.
#include "Q19Process.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

// Every fixture in this file uses this rate. The truncation test also uses it as the expected
// sample count for half a second of stereo output.
constexpr int kRate = 44100;

// Reads a rendered file as interleaved floats. A failed read is recorded with EXPECT rather than
// ASSERT, so the caller gets an empty vector and its own size or equality checks report the
// mismatch. Pass channels to learn the file's channel count.
std::vector<float> ReadSamples(const std::string& path, int* channels = nullptr) {
  int rate = 0, ch = 0;
  std::vector<float> samples;
  EXPECT_TRUE(ReadAudio(path, rate, ch, samples)) << "no readable " << path;
  if (channels) *channels = ch;
  return samples;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Hot settings: a -1 dBFS DI through full Drive and Output goes well above full scale.
const char* const kHot = "--set output=1 --set drive=1";

// One integer output of the hot render. The file name decides the container, and format is passed
// verbatim after it; an empty format leaves the sample format to q19.
struct HotCase {
  const char* file;
  const char* format;
};

TEST(Q19Levels, IntegerOutputsClipAndSayHowMuch) {
  ScratchDir dir;
  WriteWav(dir.Path("in.wav"), kRate, 1, PluckedTone(kRate, 2.0, 0.89, 1));
  // The float render is the reference because float WAV keeps samples beyond ±1. Counting them
  // gives the number each integer output must report as clipped.
  ProcessResult reference =
      RunQ19("render " + dir.Path("in.wav") + " " + dir.Path("ref.wav") + " --format float " + kHot);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  std::vector<float> ref = ReadSamples(dir.Path("ref.wav"));
  size_t overs = 0;
  // The comparison adds 0 or 1, so this counts the samples whose magnitude exceeds full scale.
  for (float v : ref) overs += std::fabs(v) > 1.0f;
  ASSERT_GT(overs, 100u) << "the fixture drives the output above full scale";
  EXPECT_TRUE(
      Contains(reference.out, std::to_string(overs) + " samples above full scale kept (float output)"))
      << reference.out;
  EXPECT_TRUE(Contains(reference.out, "(+")) << "the peak in dBFS is above 0: " << reference.out;

  const HotCase cases[] = {{"o16.wav", "--format pcm16"},  {"o24.wav", "--format pcm24"},
                           {"o32.wav", "--format pcm32"},  {"o.flac", ""},
                           {"o16.aiff", "--format pcm16"}, {"o.caf", "--format pcm24"}};
  for (const HotCase& c : cases) {
    ProcessResult r =
        RunQ19("render " + dir.Path("in.wav") + " " + dir.Path(c.file) + " " + c.format + " " + kHot);
    ASSERT_EQ(r.exitCode, 0) << c.file << ": " << r.err;
    EXPECT_TRUE(Contains(r.out, std::to_string(overs) + " samples clipped")) << c.file << ": " << r.out;
    std::vector<float> got = ReadSamples(dir.Path(c.file));
    ASSERT_EQ(got.size(), ref.size()) << c.file;
    size_t flips = 0, wrong = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      // A flip is a sample louder than half scale whose sign changed. That is what wrapping on
      // overflow would produce instead of clipping.
      flips += (ref[i] > 0.5f && got[i] < 0.0f) || (ref[i] < -0.5f && got[i] > 0.0f);
      // The expected value is the reference clamped to [-1, 1]. For example, a reference of 1.3
      // must read back within 0.001 of 1.0, and that tolerance also absorbs quantisation and
      // dither.
      float clipped = std::min(1.0f, std::max(-1.0f, ref[i]));
      wrong += std::fabs(got[i] - clipped) > 1e-3f;
    }
    EXPECT_EQ(flips, 0u) << c.file << ": loud samples wrapped around to the other sign";
    EXPECT_EQ(wrong, 0u) << c.file << ": samples differ from the clipped float render";
  }
}

TEST(Q19Levels, SixteenBitDitherIsOnByDefaultAndRepeatable) {
  ScratchDir dir;
  WriteWav(dir.Path("in.wav"), kRate, 1, PluckedTone(kRate, 0.5, 0.3, 1));
  // The trailing space lets each string below carry an output name followed by its options.
  // dir.Path prefixes the whole string, and that works because only its first word is a path.
  std::string in = dir.Path("in.wav") + " ";
  for (const char* args : {"a.wav --format pcm16", "b.wav --format pcm16", "n.wav --format pcm16 --no-dither",
                           "f.wav --format float"}) {
    ASSERT_EQ(RunQ19("render " + in + dir.Path(args)).exitCode, 0) << args;
  }
  std::vector<float> a = ReadSamples(dir.Path("a.wav")), b = ReadSamples(dir.Path("b.wav"));
  std::vector<float> plain = ReadSamples(dir.Path("n.wav")), f = ReadSamples(dir.Path("f.wav"));
  EXPECT_EQ(a, b) << "a render repeats bit for bit, dither included";
  EXPECT_NE(a, plain) << "dither changes the 16-bit samples";
  size_t rounded = 0, withinDither = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    // The float render is scaled by 32767 and the 16-bit reads by 32768, so both count integer
    // steps. For example, a float 0.25 gives lround(8191.75) = 8192, and the undithered file must
    // read back as 8192/32768.
    rounded += std::lround(double(f[i]) * 32767.0) == std::lround(double(plain[i]) * 32768.0);
    // The dithered sample must lie within 1.5 steps of the unrounded float value, so dither moves
    // a sample at most one step beyond plain rounding.
    withinDither += std::fabs(double(a[i]) * 32768.0 - double(f[i]) * 32767.0) < 1.5;
  }
  EXPECT_EQ(rounded, f.size()) << "--no-dither rounds the float render";
  EXPECT_EQ(withinDither, f.size()) << "dither moves a sample by less than one and a half steps";
}

TEST(Q19Interrupt, SignalsRemoveThePartialOutputAndExitWith128PlusSignal) {
  ScratchDir dir;
  // A 120-second input keeps the render busy long enough for each signal to arrive mid-render.
  WriteWav(dir.Path("in.wav"), kRate, 1, PluckedTone(kRate, 120.0, 0.3, 1));
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    // Each case starts a fresh child. Its destructor kills and reaps it at the end of the
    // iteration if Wait did not.
    Q19Child child({"render", dir.Path("in.wav"), dir.Path("out.wav")});
    // Wait until the render writes its temporary file, then interrupt it.
    bool started = false;
    // Polls every 10 ms, for at most 500 rounds (about five seconds), for a name containing
    // ".tmp". Signalling earlier would not show that a partial output gets removed.
    for (int i = 0; i < 500 && !started; ++i) {
      for (const std::string& name : dir.Files()) started |= Contains(name, ".tmp");
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(started) << "the render never began";
    child.Signal(c.signal);
    EXPECT_EQ(child.Wait(), c.status) << "signal " << c.signal;
    // Only the input may remain, with neither the temporary file nor out.wav.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"in.wav"}) << "signal " << c.signal << " left files";
  }
}

TEST(Q19Settings, SetAppliesThePlainValueExactly) {
  ScratchDir dir;
  WriteWav(dir.Path("in.wav"), kRate, 1, PluckedTone(kRate, 0.5, 0.3, 1));
  std::string in = "render " + dir.Path("in.wav") + " ";
  ASSERT_EQ(RunQ19(in + dir.Path("default.wav")).exitCode, 0);
  // Input=0.5 is compared sample for sample with a render that has no --set at all.
  ASSERT_EQ(RunQ19(in + dir.Path("set.wav") + " --set Input=0.5").exitCode, 0);
  EXPECT_EQ(ReadSamples(dir.Path("set.wav")), ReadSamples(dir.Path("default.wav")))
      << "--set Input=0.5 is Input's default, so the render is the default one";

  ProcessResult low = RunQ19(in + dir.Path("low.wav") + " --set Input=0");
  // Exit code 6 is this suite's parameter error. Zero lies just below Input's lower bound of
  // 0.0001.
  EXPECT_EQ(low.exitCode, 6) << "Input's range starts at 0.0001";
  EXPECT_TRUE(Contains(low.err, "outside its range 0.0001 to 1")) << low.err;
  // The bound itself is accepted, so the range check includes its ends.
  ASSERT_EQ(RunQ19(in + dir.Path("min.wav") + " --set Input=0.0001").exitCode, 0);

  ProcessResult info = RunQ19("info");
  EXPECT_TRUE(Contains(info.out, "0.0001 to 1")) << "info shows Input's exact range:\n" << info.out;
  EXPECT_TRUE(Contains(info.out, "0.1 to 1")) << "and Drive's:\n" << info.out;
}

TEST(Q19Channels, MonoFeedsBothAmpsAndAnUnheardRightChannelIsNamed) {
  ScratchDir dir;
  WriteWav(dir.Path("mono.wav"), kRate, 1, PluckedTone(kRate, 0.3, 0.3, 1));
  WriteWav(dir.Path("stereo.wav"), kRate, 2, PluckedTone(kRate, 0.3, 0.3, 2));
  ProcessResult mono = RunQ19("render " + dir.Path("mono.wav") + " " + dir.Path("m.wav") + " --stereo");
  ASSERT_EQ(mono.exitCode, 0) << mono.err;
  std::vector<float> m = ReadSamples(dir.Path("m.wav"));
  size_t unequal = 0;
  double energy = 0.0;
  // The samples come as interleaved pairs: even indices are left and odd are right. The i + 1
  // bound skips a trailing unpaired sample.
  for (size_t i = 0; i + 1 < m.size(); i += 2) {
    unequal += m[i] != m[i + 1];
    // Sums the squared right-channel samples. Over 0.3 s (13230 frames), even a steady 0.01
    // amplitude gives only about 1.3, so exceeding 1.0 means real signal.
    energy += double(m[i + 1]) * m[i + 1];
  }
  EXPECT_EQ(unequal, 0u) << "a mono file with --stereo reaches both amps alike";
  EXPECT_GT(energy, 1.0) << "the right output is not silent";
  EXPECT_FALSE(Contains(mono.err, "right channel")) << mono.err;

  ProcessResult stereo = RunQ19("render " + dir.Path("stereo.wav") + " " + dir.Path("s.wav"));
  ASSERT_EQ(stereo.exitCode, 0) << stereo.err;
  // Without --stereo, a stereo input's right channel goes unheard, and q19 names it on standard
  // error.
  EXPECT_TRUE(Contains(stereo.err, "right channel is not used")) << stereo.err;
  ProcessResult quiet = RunQ19("render -q " + dir.Path("stereo.wav") + " " + dir.Path("q.wav"));
  EXPECT_EQ(quiet.out + quiet.err, "") << "-q prints nothing but errors";
}

TEST(Q19Input, TruncatedFileRendersWhatItHasAndWarns) {
  ScratchDir dir;
  WriteWav(dir.Path("full.wav"), kRate, 1, PluckedTone(kRate, 1.0, 0.3, 1));
  std::string bytes = ReadFile(dir.Path("full.wav"));
  // Keeps the first half of the bytes, header included, so the header claims more frames than
  // remain.
  std::ofstream(dir.Path("cut.wav"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  ProcessResult r = RunQ19("render " + dir.Path("cut.wav") + " " + dir.Path("out.wav"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "cut.wav: the file ends early")) << r.err;
  // Half of the 1 s mono input is about 22050 frames. Rendered as stereo, that is 44100
  // interleaved samples, hence kRate; the 200 tolerance covers the header's share of the cut.
  EXPECT_NEAR(double(ReadSamples(dir.Path("out.wav")).size()), double(kRate), 200.0)
      << "the half that is there is rendered";
}

TEST(Q19Pipes, SoxRoundTripThroughStandardInputAndOutput) {
  ScratchDir dir;
  // The input is 24-bit PCM rather than WriteWav's default float.
  WriteWav(dir.Path("in.wav"), kRate, 1, PluckedTone(kRate, 1.0, 0.3, 1), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  ProcessResult direct = RunQ19("render " + dir.Path("in.wav") + " " + dir.Path("direct.flac"));
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  // sox decodes to WAV on a pipe, and q19 reads and writes "-". Since a dash has no extension,
  // --type flac names the output format. A second sox then writes piped.wav.
  ProcessResult piped = RunShell("sox " + dir.Path("in.wav") + " -t wav - | " + Q19Path() +
                                 " render - - --type flac | sox -t flac - " + dir.Path("piped.wav"));
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_FALSE(Contains(piped.err, "warning")) << piped.err;
  int channels = 0;
  std::vector<float> viaSox = ReadSamples(dir.Path("piped.wav"), &channels);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(viaSox, ReadSamples(dir.Path("direct.flac"))) << "the pipe gives the file's samples";
  // The three files are in.wav, direct.flac and piped.wav.
  EXPECT_EQ(dir.Files().size(), 3u) << "no temporary files stay behind";

  ProcessResult noType = RunShell(Q19Path() + " render " + dir.Path("in.wav") + " - >/dev/null");
  // Exit code 4 marks output errors in this suite: here standard output without a type, and
  // elsewhere no-clobber refusals and unwritable paths.
  EXPECT_EQ(noType.exitCode, 4);
  EXPECT_TRUE(Contains(noType.err, "standard output needs --type (known types: wav, flac")) << noType.err;
  ProcessResult unknown = RunQ19("render " + dir.Path("in.wav") + " - --type wma");
  EXPECT_TRUE(Contains(unknown.err, "unknown output type 'wma'")) << unknown.err;
  EXPECT_EQ(unknown.out, "") << "nothing reaches standard output";
}

TEST(Q19Output, FormatsTypesAndNullOutput) {
  ScratchDir dir;
  WriteWav(dir.Path("in24.wav"), kRate, 1, PluckedTone(kRate, 0.2, 0.3, 1), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  const struct {
    const char* out;
    const char* args;
    int format;
  } cases[] = {
      {"same.wav", "", SF_FORMAT_WAV | SF_FORMAT_PCM_24},  // the input's own format
      {"f.w64", "--format float", SF_FORMAT_W64 | SF_FORMAT_FLOAT},
      {"d.caf", "--format double", SF_FORMAT_CAF | SF_FORMAT_DOUBLE},
      {"i.rf64", "--format pcm32", SF_FORMAT_RF64 | SF_FORMAT_PCM_32},
      {"typed.bin", "--type aiff --format pcm16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"o.ogg", "", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  for (const auto& c : cases) {
    ProcessResult r = RunQ19("render " + dir.Path("in24.wav") + " " + dir.Path(c.out) + " " + c.args);
    EXPECT_EQ(r.exitCode, 0) << c.out << ": " << r.err;
    SF_INFO info{};
    // Opening the result with libsndfile shows the container and sample format actually written,
    // not just the name.
    SNDFILE* f = sf_open(dir.Path(c.out).c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << c.out;
    sf_close(f);
    EXPECT_EQ(info.format, c.format) << c.out;
  }
  size_t before = dir.Files().size();
  // -n renders without writing anything. Its summary still reports the duration and the peak
  // level.
  ProcessResult null = RunQ19("render " + dir.Path("in24.wav") + " -n");
  EXPECT_EQ(null.exitCode, 0) << null.err;
  EXPECT_TRUE(Contains(null.out, "in24.wav (no output): 0.20 s of audio")) << null.out;
  EXPECT_TRUE(Contains(null.out, "dBFS")) << null.out;
  EXPECT_EQ(dir.Files().size(), before) << "-n writes nothing";
}

TEST(Q19Output, BroadcastTimeReferenceIsCarried) {
  ScratchDir dir;
  // The input is built by hand so that it can carry a broadcast chunk, which is set before the
  // samples.
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* f = sf_open(dir.Path("in.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  SF_BROADCAST_INFO bext{};
  std::strcpy(bext.description, "DI take 3");
  // The time reference is a 64-bit sample count split into 32-bit halves: 2 × 2^32 + 1234567 =
  // 8591169159 samples.
  bext.time_reference_low = 1234567;
  bext.time_reference_high = 2;
  ASSERT_EQ(sf_command(f, SFC_SET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
  std::vector<float> tone = PluckedTone(kRate, 0.1, 0.3, 1);
  // The file is mono, so the sample count is also the frame count this call expects.
  sf_writef_float(f, tone.data(), sf_count_t(tone.size()));
  sf_close(f);
  ASSERT_EQ(RunQ19("render " + dir.Path("in.wav") + " " + dir.Path("out.wav")).exitCode, 0);
  SF_INFO outInfo{};
  SNDFILE* out = sf_open(dir.Path("out.wav").c_str(), SFM_READ, &outInfo);
  ASSERT_NE(out, nullptr);
  SF_BROADCAST_INFO got{};
  EXPECT_EQ(sf_command(out, SFC_GET_BROADCAST_INFO, &got, sizeof got), SF_TRUE) << "output has a bext chunk";
  sf_close(out);
  EXPECT_EQ(got.time_reference_low, 1234567u);
  EXPECT_EQ(got.time_reference_high, 2u);
}

TEST(Q19Output, ReplacingKeepsTheModeAndNoClobberRefuses) {
  ScratchDir dir;
  WriteWav(dir.Path("in.wav"), kRate, 1, PluckedTone(kRate, 0.1, 0.3, 1));
  std::string render = "render " + dir.Path("in.wav") + " " + dir.Path("out.wav");
  ASSERT_EQ(RunQ19(render).exitCode, 0);
  // Sets a distinctive mode. The next render uses different settings so that the file really is
  // replaced, and it must keep this mode.
  ASSERT_EQ(chmod(dir.Path("out.wav").c_str(), 0640), 0);
  ASSERT_EQ(RunQ19(render + " --set drive=0.9").exitCode, 0);
  struct stat st;
  ASSERT_EQ(stat(dir.Path("out.wav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced output keeps its permissions";
  std::string before = ReadFile(dir.Path("out.wav"));
  // --no-clobber refuses an existing output with exit code 4 and must leave its bytes untouched.
  ProcessResult r = RunQ19(render + " --no-clobber --set drive=0.2");
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_TRUE(Contains(r.err, "out.wav: exists (--no-clobber)")) << r.err;
  EXPECT_EQ(ReadFile(dir.Path("out.wav")), before);
}

TEST(Q19ManyFiles, ParallelRendersMatchSingleOnesAndOneFailureStopsNothing) {
  ScratchDir dir;
  std::string inputs;
  for (int i = 0; i < 4; ++i) {
    std::string name = "take" + std::to_string(i) + ".wav";
    // The takes differ in length and level: take0 is 0.3 s peaking near 0.2, and take3 is 0.6 s
    // peaking near 0.5.
    WriteWav(dir.Path(name), kRate, 1, PluckedTone(kRate, 0.3 + 0.1 * i, 0.2 + 0.1 * i, 1));
    inputs += dir.Path(name) + " ";
    // broken.wav is text, not audio, and sits between take1 and take2. A failure mid-list must not
    // stop the takes after it.
    if (i == 1) {
      std::ofstream(dir.Path("broken.wav")) << "RIFF not audio";
      inputs += dir.Path("broken.wav") + " ";
    }
  }
  // -j 2 renders two files at a time into out/, where each output keeps its input's name.
  ProcessResult many = RunQ19("render " + inputs + "--out-dir " + dir.Path("out") + " -j 2 --set drive=0.7");
  EXPECT_EQ(many.exitCode, 3) << "the broken input fails the run: " << many.err;
  EXPECT_TRUE(Contains(many.err, "broken.wav: not a readable audio file")) << many.err;
  // Standard output gets one line per good take. The broken file appears only on standard error.
  EXPECT_EQ(std::count(many.out.begin(), many.out.end(), '\n'), 4) << "one line per rendered file:\n"
                                                                   << many.out;
  for (int i = 0; i < 4; ++i) {
    std::string name = "take" + std::to_string(i) + ".wav";
    // Each take is rendered alone with the same drive, so the parallel output can be compared bit
    // for bit.
    ASSERT_EQ(
        RunQ19("render " + dir.Path(name) + " " + dir.Path("single-" + name) + " --set drive=0.7").exitCode,
        0);
    EXPECT_EQ(ReadSamples(dir.Path("out/" + name)), ReadSamples(dir.Path("single-" + name))) << name;
  }
}

TEST(Q19Commands, VersionVerboseAndHelpOfEveryCommand) {
  ProcessResult version = RunQ19("--version");
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_TRUE(Contains(version.out, "q19 1.6")) << version.out;
  EXPECT_TRUE(Contains(version.out, "ZORV Q19 v1.6 Lum")) << version.out;
  // Each command's help must name the command itself.
  for (const char* command : {"render", "demo", "info", "tables", "preset"}) {
    ProcessResult help = RunQ19(std::string(command) + " --help");
    EXPECT_EQ(help.exitCode, 0) << command;
    EXPECT_TRUE(Contains(help.out, std::string("q19 ") + command)) << command << ":\n" << help.out;
  }
  ScratchDir dir;
  WriteWav(dir.Path("in.wav"), kRate, 1, PluckedTone(kRate, 0.1, 0.3, 1));
  // -v writes its details to standard error. -n avoids writing any output file.
  ProcessResult verbose = RunQ19("render -v " + dir.Path("in.wav") + " -n --block 256 --set bass=0.25");
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  // The expected text covers the plug-in file, the rate, the block size, Bass as set, and the
  // Stereo parameter.
  for (const char* text : {"ZORV_Q19_1.6_Lum.so", "44100 Hz", "block 256", "Bass         0.25", "Stereo"}) {
    EXPECT_TRUE(Contains(verbose.err, text)) << "-v lacks " << text << ":\n" << verbose.err;
  }
}

}  // namespace
