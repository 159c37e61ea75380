// The amp's sound pinned: a table of settings rendered through the plug-in binaries and
// compared with the goldens in AmpGoldens.txt (a hash of every output bit per case, plus
// a few samples and segment levels per channel that the Windows builds are held to within
// 1e-9, since their C library rounds some filter coefficients differently).
//
// tools/amp-goldens re-renders the file with the Linux build and lists what changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GoldenMaterial.h"
#include "PluginRig.h"

namespace {

using namespace rig;

// Frames rendered per channel for every case.
constexpr int kFrames = 8192;
constexpr int kPoints = 4;    // single samples per channel
constexpr int kSegments = 4;  // RMS levels per channel

// kPlucks renders two pluck sequences, while kHostile renders golden::Hostile, with the right
// channel reversed so the two channels differ.
enum class Material { kPlucks, kHostile };

// The defaults form the base case: voicing Lum at 44100 Hz, block 512, double processing, no
// parameter changes.
struct Case {
  std::string voicing = "Lum";
  double rate = 44100;
  int block = 512;
  bool useFloat = false;
  Material material = Material::kPlucks;
  std::vector<std::pair<Param, float>> params;  // normalised values, set after opening

  // The name is the key of the goldens file, for example Lum/44100/b512/double/Drive=1. Each
  // parameter is named by kNames[p.first], so changing this format or that array renames cases and
  // their goldens go missing.
  std::string Name() const {
    static const char* kNames[] = {"Input",   "Drive",  "Bass",   "LoMid", "HiMid", "Treble",
                                   "Contour", "GainHi", "Output", "Trafo", "Stereo"};
    std::ostringstream s;
    s << voicing << '/' << rate << "/b" << block << '/' << (useFloat ? "float" : "double");
    if (material == Material::kHostile) s << "/hostile";
    for (const auto& p : params) s << '/' << kNames[p.first] << '=' << p.second;
    return s.str();
  }
  // Returns a copy with one more setting appended. RenderCase applies settings in the order they
  // were added.
  Case With(Param p, float v) const {
    Case c = *this;
    c.params.emplace_back(p, v);
    return c;
  }
};

// Each voicing adds 42 cases: the base, 14 knob extremes, 4 switches, 8 rate cases, 6 block cases,
// 2 float cases, 3 combinations and 4 hostile cases.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* voicing : {"Lum", "Dar"}) {
    Case base;
    base.voicing = voicing;
    const Case stereo = base.With(kStereo, 1);
    cases.push_back(base);
    // every knob at both ends (the defaults are their middles)
    for (Param p : {kInput, kDrive, kBass, kLoMid, kHiMid, kTreble, kOutput})
      for (float v : {0.0f, 1.0f}) cases.push_back(base.With(p, v));
    // every switch the other way
    for (Param p : {kContour, kTrafo, kStereo}) cases.push_back(base.With(p, 1));
    cases.push_back(base.With(kGainHi, 0));
    for (double rate : {48000.0, 88200.0, 96000.0, 192000.0}) {
      Case c = base;
      c.rate = rate;
      cases.push_back(c);
      cases.push_back(c.With(kGainHi, 0).With(kStereo, 1));
    }
    for (int block : {1, 64, 4096}) {
      Case c = base, s = stereo;
      c.block = s.block = block;
      cases.push_back(c);
      cases.push_back(s);
    }
    // c is a copy, so setting useFloat leaves base and stereo unchanged.
    for (Case c : {base, stereo.With(kGainHi, 0)}) {
      c.useFloat = true;
      cases.push_back(c);
    }
    cases.push_back(stereo.With(kGainHi, 0).With(kContour, 1).With(kTrafo, 1).With(kTreble, 0.2f));
    cases.push_back(base.With(kDrive, 1).With(kInput, 1).With(kTrafo, 1).With(kContour, 1));
    cases.push_back(base.With(kGainHi, 0).With(kDrive, 0).With(kBass, 1).With(kHiMid, 0));
    Case hostile = stereo;
    hostile.material = Material::kHostile;
    cases.push_back(hostile);
    cases.push_back(hostile.With(kTrafo, 1));
    cases.push_back(hostile.With(kGainHi, 0).With(kTrafo, 1));
    // Set after three hostile pushes, so only the last hostile case runs in float.
    hostile.useFloat = true;
    cases.push_back(hostile.With(kInput, 1));
  }
  return cases;
}

struct Summary {
  uint64_t hash = 0;
  std::vector<double> values;  // per channel: kPoints samples, then kSegments RMS levels
};

// 64-bit FNV-1a over the bytes of every double as stored, frame by frame, left then right. Any bit
// difference changes the hash, including 0.0 against -0.0.
uint64_t Fnv1a(const Stereo& s) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < s.left.size(); ++i)
    for (double v : {s.left[i], s.right[i]}) {
      unsigned char bytes[8];
      std::memcpy(bytes, &v, 8);
      for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    }
  return h;
}

Summary Summarise(const Stereo& s) {
  Summary sum;
  sum.hash = Fnv1a(s);
  for (const std::vector<double>* ch : {&s.left, &s.right}) {
    const int n = int(ch->size());
    // With n 8192 the samples are taken at 1675, 3313, 4952 and 6590.
    for (int k = 0; k < kPoints; ++k) sum.values.push_back((*ch)[(k + 1) * n / (kPoints + 1) + 37]);
    for (int k = 0; k < kSegments; ++k) {
      double e = 0;
      // Each segment spans n / kSegments frames (2048) and its RMS divides by that count.
      for (int i = k * n / kSegments; i < (k + 1) * n / kSegments; ++i) e += (*ch)[i] * (*ch)[i];
      sum.values.push_back(std::sqrt(e / (n / kSegments)));
    }
  }
  return sum;
}

// Returns an empty Summary if the plug-in cannot be opened, which the test reports as a load
// failure. Parameters are set before the mains-changed dispatch with value 1.
Summary RenderCase(const Case& c) {
  auto host = Open(c.voicing, c.rate, c.block);
  if (!host) return {};
  for (const auto& p : c.params) host->SetParameter(p.first, p.second);
  host->Dispatch(effMainsChanged, 0, 1);
  std::vector<double> left, right;
  if (c.material == Material::kHostile) {
    left = golden::Hostile(kFrames);
    right = golden::Hostile(kFrames);
    std::reverse(right.begin(), right.end());
  } else {
    left = golden::Plucks(kFrames, 1024, 0);
    right = golden::Plucks(kFrames, 1536, 3);
  }
  const Summary s = Summarise(Render(*host, left, right, c.block, c.useFloat));
  host->Close();
  return s;
}

// Each line holds a name, a hexadecimal hash and the excerpt values, and names contain no spaces.
// Blank and # lines are skipped, a missing file gives an empty map, and a repeated name keeps its
// last line.
std::map<std::string, Summary> ReadGoldens(const std::string& path) {
  std::map<std::string, Summary> goldens;
  std::ifstream in(TestHost::NativePath(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name, hash;
    Summary g;
    s >> name >> hash;
    g.hash = std::strtoull(hash.c_str(), nullptr, 16);
    double v;
    while (s >> v) g.values.push_back(v);
    goldens[name] = g;
  }
  return goldens;
}

// Summaries of different lengths give infinity, so they fail every tolerance.
double LargestDifference(const Summary& a, const Summary& b) {
  if (a.values.size() != b.values.size()) return INFINITY;
  double d = 0;
  for (size_t i = 0; i < a.values.size(); ++i) d = std::fmax(d, std::fabs(a.values[i] - b.values[i]));
  return d;
}

// Writes the goldens of `cases` and tells what changed against `old`.
void Regenerate(const std::string& path, const std::vector<Case>& cases, const std::vector<Summary>& rendered,
                std::map<std::string, Summary> old) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(f) << "cannot write " << path;
  std::fprintf(f,
               "# Amp goldens, written by tools/amp-goldens from the Linux x86-64 build.\n"
               "# case  FNV-1a of every output bit  left then right: %d samples, %d segment RMS\n",
               kPoints, kSegments);
  // old is a copy, and entries matched here are erased from it, so whatever remains after the loop
  // is a dropped case.
  int changed = 0, added = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = cases[i].Name();
    const Summary& s = rendered[i];
    std::fprintf(f, "%s %016" PRIx64, name.c_str(), s.hash);
    // Values are written with 13 significant digits.
    for (double v : s.values) std::fprintf(f, " %.13g", v);
    std::fprintf(f, "\n");
    auto it = old.find(name);
    if (it == old.end()) {
      std::printf("new       %s\n", name.c_str());
      ++added;
    } else {
      if (it->second.hash != s.hash) {
        std::printf("changed   %s (largest difference of the excerpts %.3g)\n", name.c_str(),
                    LargestDifference(it->second, s));
        ++changed;
      }
      old.erase(it);
    }
  }
  for (const auto& kv : old) std::printf("dropped   %s\n", kv.first.c_str());
  std::fclose(f);
  std::printf("%zu cases: %d changed, %d new, %zu dropped; written to %s\n", cases.size(), changed, added,
              old.size(), path.c_str());
}

}  // namespace

// Every case is rendered before the goldens are read. The ASSERT stops at the first plug-in that
// fails to load.
TEST(AmpGoldens, EveryCaseMatches) {
  const std::vector<Case> cases = Cases();
  std::vector<Summary> rendered;
  for (const Case& c : cases) {
    rendered.push_back(RenderCase(c));
    ASSERT_FALSE(rendered.back().values.empty()) << "cannot load " << PluginPath(c.voicing);
  }
  const std::map<std::string, Summary> goldens = ReadGoldens(ZORV_GOLDEN_FILE);
  // With ZORV_GOLDEN_WRITE set, goldens are written to that path and nothing is compared. This
  // also works when no goldens file exists yet.
  if (const char* out = std::getenv("ZORV_GOLDEN_WRITE")) {
    Regenerate(out, cases, rendered, goldens);
    return;
  }
  ASSERT_FALSE(goldens.empty()) << "no goldens in " << ZORV_GOLDEN_FILE;
  int differing = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = cases[i].Name();
    auto it = goldens.find(name);
    if (it == goldens.end()) {
      ADD_FAILURE() << "no golden for " << name << " (tools/amp-goldens writes them)";
      continue;
    }
    const Summary& g = it->second;
    const Summary& s = rendered[i];
    const double diff = LargestDifference(g, s);
#ifdef _WIN32
    // Bits may differ; the numbers may not. A float output may round the other way.
    if (s.hash != g.hash) ++differing;
    // Float cases get 2.4e-7 on top of the 1e-9 allowed for every case.
    const double tolerance = cases[i].useFloat ? 1e-9 + 2.4e-7 : 1e-9;
    EXPECT_LE(diff, tolerance) << name << " drifts from its golden";
#else
    // Outside Windows the hash must match exactly, and the excerpt difference is only printed as a
    // hint.
    EXPECT_EQ(s.hash, g.hash) << name << " sounds different (largest difference of the excerpts " << diff
                              << ")";
#endif
  }
  // differing is counted only in the Windows branch, so elsewhere this line reports 0.
  std::printf("[ goldens  ] %zu cases, %d of them not bit-identical to the Linux build\n", cases.size(),
              differing);
}
