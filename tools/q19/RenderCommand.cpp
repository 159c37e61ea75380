// q19 render: one file in the foreground, or many side by side in child processes.
#include "Commands.h"

#include "AudioFile.h"
#include "Failure.h"
#include "Interrupts.h"
#include "Options.h"
#include "ParameterMap.h"
#include "Pictures.h"
#include "PluginSession.h"
#include "TextAndFiles.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Frames per processing block unless --block gives a value from 1 to kMaxBlock.
constexpr int kDefaultBlock = 512;
constexpr int kMaxBlock = 8192;
// The progress bar is only shown for inputs longer than this many seconds of audio.
constexpr double kProgressAfterSeconds = 5.0;
// Headers written to a pipe cannot know the length; they carry a large placeholder.
constexpr int64_t kUnknownLengthFrames = int64_t(1) << 28;

struct RenderJob {
  std::string in;
  // Leaving out empty sends the audio to no file; RenderOne then measures peaks itself.
  std::string out;  // empty: measure only
  std::string typeOption;
  OutputSpec outSpec;
  PluginSettings settings;
  std::string plot;
  int block = kDefaultBlock;
  bool useDouble = false;
  bool quiet = false;
  bool verbose = false;
  bool progress = false;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Decibels(double peak) {
  // Zero, negative and NaN peaks all fail this test; otherwise a peak of 0.5 gives 20 *
  // log10(0.5), shown as "-6.0 dBFS".
  if (!(peak > 0.0)) return "-inf dBFS";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(peak));
  return text;
}

std::string Clock(double seconds) {
  // Rounds to whole seconds, so 125.6 s becomes 126 and prints as "2:06".
  int s = int(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
  return text;
}

void Warn(const RenderJob& job, const std::string& text) {
  if (!job.quiet) std::fprintf(stderr, "q19: warning: %s\n", text.c_str());
}

[[noreturn]] void FailInterrupted() {
  // The exit status is 128 plus the caught signal, for example 130 for SIGINT.
  Fail(128 + InterruptSignal(), "interrupted");
}

// A bar on stderr with elapsed time and time left, redrawn at most ten times a second; the
// line is ended however the render ends.
class ProgressBar {
public:
  explicit ProgressBar(bool enabled) : mEnabled(enabled), mStart(std::chrono::steady_clock::now()) {}
  ~ProgressBar() {
    // Ends a bar left on screen when the render stops without Done, for example through an
    // exception.
    if (mDrawn) std::fputs("\n", stderr);
  }
  void Show(double fraction) {
    if (!mEnabled) return;
    auto now = std::chrono::steady_clock::now();
    // Redraws at most every 100 ms, but the first call always draws.
    if (mDrawn && now - mLast < std::chrono::milliseconds(100)) return;
    mLast = now;
    mDrawn = true;
    double elapsed = Seconds(mStart);
    // Extrapolates from the rate so far: after 10 s at 0.25 done, 10 * 0.75 / 0.25 = 30 s are
    // left, with 7 of 30 cells filled.
    double left = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
    int filled = int(fraction * 30.0);
    std::fprintf(stderr, "\r[%-30s] %3d%%  %s elapsed, %s left ", std::string(size_t(filled), '#').c_str(),
                 int(fraction * 100.0), Clock(elapsed).c_str(), Clock(left).c_str());
    std::fflush(stderr);
  }
  void Done() {
    // A carriage return plus the ANSI erase-to-end-of-line code wipes the bar, and clearing mDrawn
    // stops the destructor adding a newline.
    if (mDrawn) std::fputs("\r\033[K", stderr);
    mDrawn = false;
  }

private:
  bool mEnabled;
  bool mDrawn = false;
  std::chrono::steady_clock::time_point mStart;
  std::chrono::steady_clock::time_point mLast{};
};

// Case-insensitive linear search; the first match wins and -1 means the plug-in has no such
// parameter.
int ParameterIndex(PluginHost& host, const std::string& name) {
  for (int i = 0; i < host.ParameterCount(); ++i) {
    if (LowerCase(host.ParameterName(i)) == LowerCase(name)) return i;
  }
  return -1;
}

void EchoSettings(const RenderJob& job, PluginHost& host, const AudioReader& reader,
                  const AudioWriter* writer) {
  std::fprintf(stderr, "plug-in:    %s (%s)\n", host.Path().c_str(), host.TextOf(effGetEffectName).c_str());
  std::fprintf(stderr, "input:      %s, %d Hz, %d channel%s\n", job.in.c_str(), reader.SampleRate(),
               reader.Channels(), reader.Channels() == 1 ? "" : "s");
  std::fprintf(stderr, "processing: block %d frames, %s precision\n", job.block,
               job.useDouble ? "double" : "single");
  if (writer) std::fprintf(stderr, "output:     %s\n", job.out.c_str());
  // Each parameter's plain value is looked up by its host index and printed beside the plug-in's
  // own display text and label.
  ParameterMap parameters(host);
  std::vector<double> values = parameters.PlainValues();
  for (const HostParameter& p : parameters.Parameters()) {
    std::fprintf(stderr, "  %-12s %-10s (%s %s)\n", p.name.c_str(),
                 PlainText(values[size_t(p.index)]).c_str(), host.ParameterDisplay(p.index).c_str(),
                 host.ParameterLabel(p.index).c_str());
  }
}

// What one summary line says about levels.
std::string LevelText(const LevelReport& levels, bool hasOutput) {
  char text[96];
  std::snprintf(text, sizeof text, "peak %.4f (%s)", levels.peak, Decibels(levels.peak).c_str());
  std::string line = text;
  // The wording follows where the levels came from: measured without output, clipped by the
  // writer, or kept because the output format is float.
  if (levels.overs > 0) {
    line += ", " + std::to_string(levels.overs) + " samples " +
            (!hasOutput       ? "beyond full scale"
             : levels.clipped ? "clipped"
                              : "above full scale kept (float output)");
  }
  return line;
}

int RenderOne(const RenderJob& job) {
  auto start = std::chrono::steady_clock::now();
  OutputSpec outSpec = job.outSpec;
  // The output type comes from the output name and --type; the sample format is then resolved
  // against the input's format.
  if (!job.out.empty()) outSpec.type = OutputTypeFor(job.out, job.typeOption);
  AudioReader reader(job.in);
  std::unique_ptr<AudioWriter> writer;
  if (!job.out.empty()) {
    outSpec.format = ResolveFormat(job.out, outSpec.type, outSpec.format, reader.Format());
    // The writer always gets 2 channels, because the rendered block is stereo whatever the input
    // has.
    writer = std::make_unique<AudioWriter>(job.out, reader.SampleRate(), 2, outSpec, reader.BroadcastInfo());
  }
  std::unique_ptr<PluginHost> host = OpenPlugin(job.settings, reader.SampleRate(), job.block);
  BlockRenderer renderer(*host, job.block, job.useDouble);
  if (job.verbose) EchoSettings(job, *host, reader, writer.get());

  const int channels = reader.Channels();
  if (channels == 2) {
    int stereo = ParameterIndex(*host, "Stereo");
    // A normalised value below 0.5 is taken as the plug-in's stereo switch being off, so only the
    // left input feeds it.
    if (stereo >= 0 && host->GetParameter(stereo) < 0.5f) {
      Warn(job, job.in + ": stereo input without --stereo: its right channel is not used");
    }
  }
  // The input block holds block * channels interleaved samples; the output block holds block * 2.
  std::vector<float> inBlock(size_t(job.block) * size_t(channels)), outBlock(size_t(job.block) * 2);
  std::unique_ptr<RenderPicture> picture;
  if (!job.plot.empty()) picture = std::make_unique<RenderPicture>(reader.SampleRate());
  const std::string effectName = host->TextOf(effGetEffectName);
  const int64_t expected = reader.Frames();
  ProgressBar progress(job.progress && double(expected) / reader.SampleRate() > kProgressAfterSeconds);
  LevelReport measured;
  int64_t done = 0;
  host->SetActive(true);
  for (;;) {
    // Checked once per block, so an interrupt stops the render within one block of audio.
    if (Interrupted()) FailInterrupted();
    int frames = int(reader.Read(inBlock.data(), job.block));
    if (frames == 0) break;
    renderer.Process(inBlock.data(), channels, frames, outBlock.data());
    if (writer) {
      writer->Write(outBlock.data(), frames);
    } else {
      // Without a writer, the peak and the count of samples beyond 1.0 are measured here; with a
      // writer, they come from writer->Levels() after Commit.
      for (int i = 0; i < 2 * frames; ++i) {
        double magnitude = std::fabs(double(outBlock[size_t(i)]));
        measured.peak = std::max(measured.peak, magnitude);
        measured.overs += magnitude > 1.0;
      }
    }
    if (picture) picture->Add(inBlock.data(), channels, outBlock.data(), frames);
    done += frames;
    // Clamped because the header's length may be a placeholder or wrong; an unknown length of 0
    // shows as complete.
    progress.Show(expected > 0 ? std::min(1.0, double(done) / double(expected)) : 1.0);
  }
  host->SetActive(false);
  // The plug-in is released before output is committed and the summary printed, not at function
  // exit.
  host.reset();
  if (Interrupted()) FailInterrupted();
  // A header that promises more takes precedence; otherwise a short read warns, except for
  // standard input whose header carries the kUnknownLengthFrames placeholder.
  if (reader.HeaderPromisesMore()) {
    Warn(job, job.in +
                  ": the file ends early: its header promises more audio than it holds "
                  "(truncated?); rendered the " +
                  std::to_string(done) + " frames there are");
  } else if (done < expected && !(IsStdio(job.in) && expected >= kUnknownLengthFrames)) {
    Warn(job, job.in + ": the file ends early: " + std::to_string(done) + " of " + std::to_string(expected) +
                  " frames read (truncated?)");
  }
  if (writer) {
    // Levels are read only after Commit.
    writer->Commit();
    measured = writer->Levels();
  }
  if (picture) {
    std::string name = job.in.substr(job.in.find_last_of('/') + 1);
    picture->Save(job.plot, name + " through " + effectName);
  }
  progress.Done();
  double elapsed = Seconds(start);
  double duration = double(done) / reader.SampleRate();
  if (!job.quiet) {
    // Audio on standard output keeps it to itself.
    std::FILE* summary = IsStdio(job.out) ? stderr : stdout;
    // 60 s of audio rendered in 2 s reports 30x; a zero elapsed time reports 0x.
    std::fprintf(summary, "%s: %.2f s of audio in %.2f s (%.0fx realtime), %s\n",
                 writer ? job.out.c_str() : (job.in + " (no output)").c_str(), duration, elapsed,
                 elapsed > 0.0 ? duration / elapsed : 0.0, LevelText(measured, bool(writer)).c_str());
    std::fflush(summary);
  }
  return kExitOk;
}

// One job in a child process: its failure is its own line on stderr and its exit status.
int RunChild(const RenderJob& job) {
  try {
    return RenderOne(job);
  } catch (const Failure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "q19: %s\n", failure.message.c_str());
    // An interrupt decides the child's status ahead of the failure's own code.
    return Interrupted() ? 128 + InterruptSignal() : failure.code;
  }
}

int RenderMany(const std::vector<RenderJob>& jobs, int parallel) {
  std::vector<int> codes(jobs.size(), kExitOk);
  std::map<pid_t, size_t> running;
  size_t next = 0;
  bool forwarded = false;
  // Flushed before forking, so text still buffered in stdio is not written again by each child.
  std::fflush(stdout);
  std::fflush(stderr);
  while ((next < jobs.size() && !Interrupted()) || !running.empty()) {
    // Starts children until parallel are running; after an interrupt no new job starts, but the
    // outer loop still waits for the running ones.
    while (next < jobs.size() && !Interrupted() && int(running.size()) < parallel) {
      pid_t pid = fork();
      if (pid == 0) {
        int code = RunChild(jobs[next]);
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit ends the child without running the parent's exit handlers, which is why both
        // streams are flushed first.
        _exit(code);
      }
      if (pid < 0) {
        std::fprintf(stderr, "q19: %s: cannot start a render (%s)\n", jobs[next].in.c_str(),
                     std::strerror(errno));
        // A job that cannot be started is marked failed, and the remaining jobs still run.
        codes[next] = kExitInput;
      } else {
        running[pid] = next;
      }
      ++next;
    }
    if (running.empty()) break;
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      // Any error other than EINTR, such as having no children left, ends the waiting.
      if (errno != EINTR) break;
      if (Interrupted() && !forwarded) {
        // On the first interrupt seen, it is passed on to every running child exactly once.
        for (const auto& child : running) ForwardInterrupt(child.first);
        forwarded = true;
      }
      continue;
    }
    auto it = running.find(pid);
    if (it == running.end()) continue;
    size_t index = it->second;
    running.erase(it);
    if (WIFEXITED(status)) {
      codes[index] = WEXITSTATUS(status);
    } else {
      std::fprintf(stderr, "q19: %s: the render died (signal %d)\n", jobs[index].in.c_str(),
                   WTERMSIG(status));
      // A child killed by a signal counts as a plug-in failure.
      codes[index] = kExitPlugin;
    }
  }
  if (Interrupted()) return 128 + InterruptSignal();
  for (int code : codes) {
    // Returns the first failure in job order, not in finishing order.
    if (code != kExitOk) return code;
  }
  return kExitOk;
}

// The output of IN under --out-dir: same name, extension of the output type.
std::string OutputInFolder(const std::string& dir, const std::string& in, const std::string& typeOption) {
  // Uses --type, lowercased, as the extension when given: with dir "out", "a/song.wav" and --type
  // FLAC the output is "out/song.flac".
  std::string ext = typeOption.empty() ? ExtensionOf(in) : LowerCase(typeOption);
  return dir + "/" + StemOf(in) + (ext.empty() ? "" : "." + ext);
}

// Compares device and inode, so two spellings or links to one file match; if either path does not
// exist yet, the result is false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

int RunRender(const Arguments& args) {
  Options options(
      args, {"stereo", "double", "quiet", "verbose", "null", "no-dither", "no-clobber"},
      {"voicing", "plugin", "set", "preset", "block", "format", "type", "out-dir", "jobs", "plot"});
  RenderJob base;
  base.typeOption = options.Value("type");
  base.block = options.IntegerIn("block", kDefaultBlock, 1, kMaxBlock);
  base.useDouble = options.Has("double");
  base.quiet = options.Has("quiet");
  // --quiet overrides --verbose.
  base.verbose = options.Has("verbose") && !base.quiet;
  base.settings = SettingsFrom(options);
  base.outSpec.dither = !options.Has("no-dither");
  base.outSpec.noClobber = options.Has("no-clobber");
  base.plot = options.Value("plot");
  if (options.Has("format") && !ParseSampleFormat(options.Value("format"), base.outSpec.format)) {
    Fail(kExitUsage,
         "--format '" + options.Value("format") + "': expected pcm16, pcm24, pcm32, float or double");
  }
  const std::vector<std::string>& positional = options.Positional();

  if (options.Has("out-dir")) {
    if (positional.empty()) Fail(kExitUsage, "missing IN files (try q19 render --help)");
    if (options.Has("null") || !base.plot.empty()) {
      Fail(kExitUsage, "--out-dir renders to files: it takes neither --null nor --plot");
    }
    // The default job count is the number of online processors, at least 1, and --jobs is limited
    // to 1 through 256.
    int cores = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    int parallel = options.IntegerIn("jobs", cores, 1, 256);
    const std::string dir = options.Value("out-dir");
    MakeDirectory(dir);
    std::vector<RenderJob> jobs;
    std::map<std::string, std::string> taken;
    for (const std::string& in : positional) {
      if (IsStdio(in)) Fail(kExitUsage, "--out-dir renders named files, not standard input");
      RenderJob job = base;
      job.in = in;
      job.out = OutputInFolder(dir, in, base.typeOption);
      // Two inputs with the same stem would overwrite each other, so the conflict is rejected
      // before any render starts.
      if (taken.count(job.out)) {
        Fail(kExitUsage, taken[job.out] + " and " + in + " would both be rendered to " + job.out);
      }
      if (SameFile(in, job.out)) Fail(kExitUsage, in + ": would be rendered onto itself");
      taken[job.out] = in;
      jobs.push_back(job);
    }
    // Interrupt handling is installed only after every argument has been checked.
    CatchInterrupts();
    return RenderMany(jobs, parallel);
  }

  RenderJob job = base;
  if (options.Has("null")) {
    // --null needs the input only; otherwise the second positional argument names the output.
    options.ExpectPositional(1, "IN file");
  } else {
    options.ExpectPositional(2, "IN and OUT files");
    job.out = positional[1];
  }
  job.in = positional[0];
  // The progress bar is drawn only when stderr is a terminal and --quiet is not set.
  job.progress = !job.quiet && isatty(STDERR_FILENO);
  CatchInterrupts();
  try {
    return RenderOne(job);
  } catch (const Failure&) {
    // A signal may also surface as a failed read or write; it decides the status.
    if (Interrupted()) Fail(128 + InterruptSignal(), "interrupted");
    // Any other failure is thrown on unchanged.
    throw;
  }
}
