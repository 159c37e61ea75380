/*
 * Helpers for tests that drive the q19 binary. RunShell writes a command line to a temporary bash
 * script and runs it with standard output and error redirected into temporary files. It returns
 * the exit code and both captured texts. RunQ19 puts the binary in front and feeds it an empty
 * standard input. ScratchDir owns a fresh directory under /tmp and deletes it with its contents
 * when destroyed. The audio helpers read and write through libsndfile, and Q19Child starts q19 in
 * the background, killing and reaping it on destruction unless Wait already collected it.
 */
#include "Q19Process.h"

#include <sndfile.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>

// A file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Q19Path() {
  return Q19_BINARY;
}

ProcessResult RunQ19(const std::string& arguments) {
  // Reading from /dev/null means q19 never waits on the terminal for input.
  return RunShell(std::string(Q19_BINARY) + " " + arguments + " </dev/null");
}

ProcessResult RunShell(const std::string& commandLine) {
  // The process id and a running counter keep temporary names apart across calls and across test
  // processes running at once.
  static int counter = 0;
  std::string base = "/tmp/q19-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // pipefail makes a pipeline report the failure of any stage, not only the last.
  std::ofstream(base + ".sh") << "set -o pipefail\n" << commandLine << "\n";
  std::string command = "bash " + base + ".sh >" + base + ".out 2>" + base + ".err";
  int status = std::system(command.c_str());
  std::remove((base + ".sh").c_str());
  ProcessResult result;
  // A shell that did not exit normally gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(base + ".out");
  result.err = ReadFile(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return result;
}

ScratchDir::ScratchDir() {
  char pattern[] = "/tmp/q19-scratch-XXXXXX";
  // mkdtemp replaces the XXXXXX in place with a unique name and creates the directory; mDir then
  // copies that name.
  mDir = mkdtemp(pattern);
}

ScratchDir::~ScratchDir() {
  // The single quotes keep the path one word for the shell.
  std::string command = "rm -rf '" + mDir + "'";
  (void)std::system(command.c_str());
}

bool ScratchDir::Exists(const std::string& name) const {
  return access(Path(name).c_str(), F_OK) == 0;
}

// Entries come in readdir order, without . and ..
std::vector<std::string> ScratchDir::Files() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(mDir.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

void WriteWav(const std::string& path, int sampleRate, int channels, const std::vector<float>& interleaved,
              int format) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  // A format of 0 selects 32-bit float WAV.
  info.format = format ? format : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return;
  // The frame count is the sample count divided by the channel count; any remainder is dropped.
  sf_writef_float(file, interleaved.data(), sf_count_t(interleaved.size() / size_t(channels)));
  sf_close(file);
}

bool ReadAudio(const std::string& path, int& sampleRate, int& channels, std::vector<float>& samples) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return false;
  sampleRate = info.samplerate;
  channels = info.channels;
  samples.assign(size_t(info.frames) * size_t(info.channels), 0.0f);
  sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  // True only when every frame in the file was read.
  return got == info.frames;
}

std::vector<float> PluckedTone(int sampleRate, double seconds, double peak, int channels) {
  // Sums six harmonics of 110 Hz at amplitude 1/h, scaled by peak / 1.6 and fading as exp(-3t).
  // The frame count is seconds * rate truncated, so 3.0 s at 44100 gives 132300 frames.
  size_t frames = size_t(seconds * sampleRate);
  std::vector<float> out(frames * size_t(channels));
  for (size_t n = 0; n < frames; ++n) {
    double t = double(n) / sampleRate, x = 0.0;
    for (int h = 1; h <= 6; ++h) x += std::sin(2.0 * M_PI * 110.0 * h * t) / h;
    x *= peak / 1.6 * std::exp(-3.0 * t);
    // Channel 0 takes the full signal and every further channel half of it.
    for (int c = 0; c < channels; ++c) out[n * size_t(channels) + size_t(c)] = float(c ? 0.5 * x : x);
  }
  return out;
}

Q19Child::Q19Child(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string binary = Q19_BINARY;
  argv.push_back(&binary[0]);
  // argv points into these copies, which stay alive until execv; everything is built before fork.
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  mPid = fork();
  if (mPid == 0) {
    // The child's three standard streams all go to /dev/null.
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the atexit handlers and stream flushes inherited
    // from the parent.
    _exit(127);
  }
}

Q19Child::~Q19Child() {
  if (mPid > 0) {
    // A child still running when the object goes away is killed and reaped.
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
  }
}

void Q19Child::Signal(int signal) {
  kill(mPid, signal);
}

int Q19Child::Wait() {
  int status = 0;
  if (mPid <= 0 || waitpid(mPid, &status, 0) != mPid) return -1;
  // Marking the child as collected stops the destructor from signalling a process id that may have
  // been reused.
  mPid = -1;
  // A child killed by a signal reports 128 plus the signal number, as shells do.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
