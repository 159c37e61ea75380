/*
 * Runs the amp model. It picks a processing kernel once per process, allocates amps on 64-byte
 * boundaries, derives coefficients from the rate (Setup, Rederive) and from the controls
 * (SetControls), and checks, clears and warms up the stage and filter states. Blocks go through
 * the chosen kernels, either one amp at a time or two amps side by side. For a pair, Gather copies
 * both amps' sections into two-lane parts held by the left amp, the kernel runs, and the states
 * are copied back. Every coefficient change takes a fresh version number, which tells the pair
 * path when its copied coefficients are stale.
 */
#include "ZORVAmp.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <initializer_list>
#include <type_traits>

namespace ZORV {

namespace {

// The k in each stage's last constant in Setup, 1 / (k R_s R_g).
constexpr double kGridK = 1.96896589e-07;

// If ZORV_AMP_KERNEL is "baseline", the portable kernels are forced, and "avx2" caps the choice at
// AVX2. Otherwise AVX-512 is taken when the CPU reports avx512f and those kernels were built (null
// means not built), then AVX2 the same way, then the baseline.
const ChainKernels& PickKernels() {
  const char* wanted = std::getenv("ZORV_AMP_KERNEL");
  if (wanted && std::strcmp(wanted, "baseline") == 0) return BaselineKernels();
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  // Initialises the CPU data that __builtin_cpu_supports reads.
  __builtin_cpu_init();
  const bool upToAvx2 = wanted && std::strcmp(wanted, "avx2") == 0;
  if (!upToAvx2 && __builtin_cpu_supports("avx512f"))
    if (const ChainKernels* avx512 = Avx512KernelsBuilt()) return *avx512;
  if (__builtin_cpu_supports("avx2"))
    if (const ChainKernels* avx = AvxKernelsBuilt()) return *avx;
#endif
  return BaselineKernels();
}

}  // namespace

// A function-local static: the environment is read and the CPU probed once, on the first call.
// Later changes to ZORV_AMP_KERNEL have no effect.
const ChainKernels& ActiveKernels() {
  static const ChainKernels& kernels = PickKernels();
  return kernels;
}

namespace {

// Blocks aligned to a cache line, with malloc's own pointer kept just before each.
constexpr std::size_t kAmpAlignment = 64;

// Asks for size plus 64 plus one pointer, so the block still fits after skipping a pointer slot
// and rounding up to 64. Example with 8-byte pointers: raw 0x1008 gives start 0x1010 and aligned
// 0x1040, and raw is kept at 0x1038. Returns null when malloc fails.
void* AlignedAllocate(std::size_t size) noexcept {
  void* raw = std::malloc(size + kAmpAlignment + sizeof(void*));
  if (!raw) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  void* aligned = reinterpret_cast<void*>((start + kAmpAlignment - 1) & ~(kAmpAlignment - 1));
  static_cast<void**>(aligned)[-1] = raw;
  return aligned;
}

// Only for pointers from AlignedAllocate: the word just before p holds malloc's pointer. Null is
// ignored.
void AlignedFree(void* p) noexcept {
  if (p) std::free(static_cast<void**>(p)[-1]);
}

}  // namespace

// The throwing form raises std::bad_alloc; the nothrow form below returns null, which Q19Effect
// checks.
void* ZORVAmp::operator new(std::size_t size) {
  if (void* p = AlignedAllocate(size)) return p;
  throw std::bad_alloc();
}
void* ZORVAmp::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AlignedAllocate(size);
}
void ZORVAmp::operator delete(void* p) noexcept {
  AlignedFree(p);
}
// Called when a constructor throws during a nothrow new; it frees the block the same way.
void ZORVAmp::operator delete(void* p, const std::nothrow_t&) noexcept {
  AlignedFree(p);
}

// Each stage gets its table in lane 0 only (D, A, B, C for stages 1 to 4), and Gather copies these
// per lane for the wide kernels. A new version marks any pair parts built from earlier contents of
// this object as stale.
ZORVAmp::ZORVAmp(const TriodeTables& tables) {
  stage1.tables[0] = tables.D;
  stage2.tables[0] = tables.A;
  stage3.tables[0] = tables.B;
  stage4.tables[0] = tables.C;
  factor = 4.0;
  coefficientVersion = NewCoefficientVersion();
}

// Oversamples by 4 below 88200 Hz and by 2 from there: 44100 gives f_s 176400 and step 0.25, while
// 96000 gives 192000 and 0.5. Unlike Rederive, it resets prev, cur and out and configures every
// stage from its full constants.
void ZORVAmp::Setup(double sampleRate) {
  coefficientVersion = NewCoefficientVersion();
  factor = sampleRate < 88200 ? 4.0 : 2.0;
  f_s = factor * sampleRate;
  step = 1 / factor;
  prev = 0;
  cur = 0;
  out = 0;

  // table, R_s, R_g, divider, R_out, R_k, C_k, I_b, initial I_p, 1 / (k R_s R_g); stage 2's
  // divider and drive network follow from "Drive" in SetControls
  const ZORV_Triode::Constants c1 = {stage1.tables[0], 1,     1000000, 0.9999990000010001,    37500, 1500,
                                     2.2e-5,           0.003, 0.00075, 1 / (kGridK * 1000000)};
  const ZORV_Triode::Constants c2 = {stage2.tables[0], 100000,
                                     470000,           0,
                                     68225.8254136203, 1000,
                                     2.2e-5,           0.003,
                                     0.00075,          1 / (kGridK * 47000000000.0)};
  const ZORV_Triode::Constants c3 = {stage3.tables[0],
                                     203373.56668678334,
                                     470000,
                                     0.697978096040438,
                                     169143.27917282126,
                                     3300,
                                     1e-5,
                                     0.0009090909090909092,
                                     0.0002272727272727273,
                                     1 / (kGridK * 95585576342.78816)};
  const ZORV_Triode::Constants c4 = {stage4.tables[0],
                                     276697.28407063195,
                                     1000000,
                                     0.7832710325908988,
                                     73684.21052631579,
                                     1000,
                                     2.2e-5,
                                     0.003,
                                     0.00075,
                                     1 / (kGridK * 276697284070.63196)};
  // Each stage runs at the oversampled rate f_s, not the host rate.
  stage1.Configure(c1, f_s);
  stage2.Configure(c2, f_s);
  stage3.Configure(c3, f_s);
  stage4.Configure(c4, f_s);

  C_m = 1.2995603144948932e-10;
  level = 0.8792270531400966;
  f_H1 = 4348.957989323812;
  f_H2 = 4274.793706562743;

  // c is twice the internal rate. Rederive sets it the same way and then restores the contour
  // choice.
  toneStack.c = 2 * f_s;
  toneStack.SetComponents(false);
  // contourApplied records what SetComponents last got, so SetControls switches components only
  // when the contour control crosses 0.5.
  contourApplied = 0;

  shelf.Design(f_s);

  couplingB1.SetCutoff(14.5, f_s);
  couplingE.SetCutoff(9.5, f_s);
  couplingF.SetCutoff(11.6, f_s);
  couplingB2.SetCutoff(850.1, f_s);
  lowCut.SetCutoff(177.1, f_s);
  // The amp was voiced with the two high-path lowpasses 50 Hz above the circuit's values
  // (f_H1, f_H2) as it is first set up; a rate change re-derives them from the circuit's
  // values alone. Both are kept: sessions and renders made with the plug-in depend on the
  // sound at each point, and the difference is about 0.1 dB near 4 kHz.
  highLowpass1.SetCutoff(f_H1 + 50, f_s);
  highLowpass2.SetCutoff(f_H2 + 50, f_s);
}

// The two coupling highpasses after stage 1 hang on the drive potentiometer, whose legs
// always add up to 1 MOhm.
void ZORVAmp::CouplingCutoffs() {
  // R_upper + R_lower is 1,000,000 for every drive, so f_A and f_B come out the same whatever the
  // drive. The split matters only to f_C and to stage 2's network in SetControls.
  const double R_lower = 999000 * drive;
  const double R_upper = 1000000 - R_lower;
  f_A = 1 / ((R_upper + R_lower + 100000 + 23204) * 6.283185300000001e-9);
  f_B = 1 / ((1 / (1 / (R_upper + R_lower + 100000) + 1.6666666666666667e-05) + 38500) * 2.953097091e-7);
}

// Stores tapered drive and treble. Drive is p / (4 - 3p), so 0.5 gives 0.2 and 1 gives 1; treble
// is p / (p/3 + 2/3), so 0.5 gives 0.6. Callers pass raw positions each time, never the tapered
// values. Every call takes a new version, so the pair path reloads coefficients.
void ZORVAmp::SetControls(double bassPos, double drivePos, double loMidPos, double hiMidPos,
                          double treblePos) {
  coefficientVersion = NewCoefficientVersion();
  bass = bassPos;
  loMid = loMidPos;
  hiMid = hiMidPos;
  drive = drivePos / (4 - drivePos * 3);
  trebleCtl = treblePos / (treblePos * 0.3333333333 + 0.6666666667);

  CouplingCutoffs();
  const double R_lower = 999000 * drive;
  const double R_upper = 1000000 - R_lower;
  // The lower leg in parallel with the upper leg plus 138500 ohms, with C_m. Example at drive 0.2:
  // R_lower is 199800 and R_upper 800200, the parallel is about 164700 ohms, and f_C is about 7.4
  // kHz.
  f_C = 1 / ((1 / (1 / R_lower + 1 / (R_upper + 138500))) * C_m * 6.2831853);
  couplingA2.SetCutoff(f_A + 1, f_s);
  couplingA1.SetCutoff(f_B + 1, f_s);
  driveLowpass.SetCutoff(f_C, f_s);

  treble.Set(trebleCtl, f_s);

  // A contour of exactly 0.5 switches neither way; Q19Effect stores only 0.0 or 1.0.
  if (contour > 0.5 && !contourApplied) {
    toneStack.SetComponents(true);
    contourApplied = 1;
  } else if (contour < 0.5 && contourApplied) {
    toneStack.SetComponents(false);
    contourApplied = 0;
  }

  // A sample in flight keeps the grid network and tone stack it started with.
  if (busy) return;

  // 1000000 - 999000 drive equals R_upper: drive 0.2 gives 800200 ohms and drive 1 gives 1000.
  stage2.SetDrivenNetwork(1000000 - (1000000 - 1000) * drive);

  // A stopped amp takes the full Discretize. A running amp is Retuned only when a position differs
  // from what the tone stack holds, so repeated calls with the same positions leave it untouched.
  if (!running)
    toneStack.Discretize(bass, loMid, hiMid);
  else if (bass != toneStack.bass || loMid != toneStack.loMid || hiMid != toneStack.hiMid)
    toneStack.Retune(bass, loMid, hiMid);
}

// Rederive keeps the states, so the warm-up then settles them at the new rate.
void ZORVAmp::SetSampleRate(double sampleRate) {
  Rederive(sampleRate);
  WarmUp(kRateChangeWarmUpLevel);
}

// Keeps the states and the last control settings. Stages change only their rate, the contour
// choice is reapplied, and f_C from the last SetControls is reused rather than recomputed. The
// factor switches at 88200 Hz, just as in Setup.
void ZORVAmp::Rederive(double sampleRate) {
  coefficientVersion = NewCoefficientVersion();
  factor = sampleRate < 88200 ? 4.0 : 2.0;
  f_s = factor * sampleRate;

  stage1.SetRate(f_s);
  stage2.SetRate(f_s);
  stage3.SetRate(f_s);
  stage4.SetRate(f_s);

  toneStack.c = 2 * f_s;
  toneStack.SetComponents(contourApplied != 0);

  CouplingCutoffs();
  couplingA2.SetCutoff(f_A + 1, f_s);
  couplingB2.SetCutoff(850.1, f_s);

  shelf.Design(f_s);

  lowCut.SetCutoff(177.1, f_s);
  driveLowpass.SetCutoff(f_C, f_s);
  highLowpass1.SetCutoff(f_H1, f_s);
  highLowpass2.SetCutoff(f_H2, f_s);
  couplingA1.SetCutoff(f_B + 1, f_s);
  couplingB1.SetCutoff(14.5, f_s);
  couplingE.SetCutoff(9.5, f_s);
  couplingF.SetCutoff(11.6, f_s);

  treble.Set(trebleCtl, f_s);

  step = 1 / factor;
}

bool ZORVAmp::StatesFinite() const {
  // One sum per block: it is finite only when every term is.
  double sum = out + prev + cur;
  // Huge but finite terms whose sum overflows also give false.
  for (const ZORV_Triode* s : {&stage1, &stage2, &stage3, &stage4}) sum += s->V_k + s->V_gk + s->I_p + s->I_g;
  for (const ZORV_OnePole* p : {&driveLowpass, &highLowpass1, &highLowpass2, &couplingA1, &couplingB1,
                                &couplingE, &couplingF, &couplingA2, &couplingB2, &lowCut})
    sum += p->s;
  sum += shelf.x1 + shelf.x2 + shelf.y1 + shelf.y2;
  sum += toneStack.s1 + toneStack.s2 + toneStack.s3 + toneStack.F;
  sum += treble.H + treble.G;
  // All 22 ring entries are read, both duplicated halves included.
  for (int k = 0; k < 22; ++k) sum += lowpass.ring[k].x + lowpass.ring[k].y;
  return std::isfinite(sum);
}

// Zeroes exactly the states StatesFinite reads; coefficients, versions and the ring position are
// left as they are.
void ZORVAmp::ClearStates() {
  out = prev = cur = 0;
  for (ZORV_Triode* s : {&stage1, &stage2, &stage3, &stage4}) s->V_k = s->V_gk = s->I_p = s->I_g = 0;
  for (ZORV_OnePole* p : {&driveLowpass, &highLowpass1, &highLowpass2, &couplingA1, &couplingB1, &couplingE,
                          &couplingF, &couplingA2, &couplingB2, &lowCut})
    p->s = 0;
  shelf.x1 = shelf.x2 = shelf.y1 = shelf.y2 = 0;
  toneStack.s1 = toneStack.s2 = toneStack.s3 = toneStack.F = 0;
  treble.H = treble.G = 0;
  for (int k = 0; k < 22; ++k) lowpass.ring[k].x = lowpass.ring[k].y = 0;
}

// Feeds the constant value for kWarmUpSamples frames in chunks of 4 kChunk, with a shorter last
// chunk, and discards the output. It runs through ProcessBlock, so the active kernel does the
// work.
void ZORVAmp::WarmUp(double value) {
  constexpr int kWarmUpChunk = 4 * kChunk;
  double x[kWarmUpChunk], y[kWarmUpChunk];
  for (int i = 0; i < kWarmUpChunk; ++i) x[i] = value;
  for (int done = 0; done < kWarmUpSamples; done += kWarmUpChunk)
    ProcessBlock(x, y, kWarmUpSamples - done < kWarmUpChunk ? kWarmUpSamples - done : kWarmUpChunk);
}

// Both amps read the same input buffer, so two identically set amps settle alike.
void ZORVAmp::WarmUpPair(ZORVAmp& left, ZORVAmp& right, double value) {
  constexpr int kPairChunk = 4 * kChunk;
  double x[kPairChunk], y[2][kPairChunk];
  for (int i = 0; i < kPairChunk; ++i) x[i] = value;
  for (int done = 0; done < kWarmUpSamples; done += kPairChunk) {
    const int n = kWarmUpSamples - done < kPairChunk ? kWarmUpSamples - done : kPairChunk;
    ProcessBlockPair(left, x, y[0], right, x, y[1], n);
  }
}

namespace {

// Each lane of a gathered section is the same section of one amp; coefficients (where asked)
// and state are copied in, the state alone back out.
template <class L, bool kCoefficients, class Wide, class Narrow>
void LoadSection(Wide& wide, Narrow* const* amps) {
  // The narrow and wide Coefficients and State visitors must yield their fields in the same order
  // and number, because the i-th wide field is matched with entry i of fields; at most 48 per amp.
  // Lane k of each wide value is amp k's field.
  constexpr int N = Lanes<L>::kCount;
  double* fields[N][48];
  for (int k = 0; k < N; ++k) {
    int n = 0;
    auto collect = [&](double& v) { fields[k][n++] = &v; };
    if (kCoefficients) amps[k]->Coefficients(collect);
    amps[k]->State(collect);
  }
  int i = 0;
  auto put = [&](L& v) {
    double x[N];
    for (int k = 0; k < N; ++k) x[k] = *fields[k][i];
    v = Lanes<L>::Make(x);
    ++i;
  };
  if (kCoefficients) wide.Coefficients(put);
  wide.State(put);
}

template <class L, class Wide, class Narrow>
void StoreSection(Wide& wide, Narrow* const* amps) {
  constexpr int N = Lanes<L>::kCount;
  // State alone, at most 8 fields per section. Split sends lane k back to amp k, the reverse of
  // LoadSection.
  double* fields[N][8];
  for (int k = 0; k < N; ++k) {
    int n = 0;
    amps[k]->State([&](double& v) { fields[k][n++] = &v; });
  }
  int i = 0;
  wide.State([&](L& v) {
    double x[N];
    Lanes<L>::Split(v, x);
    for (int k = 0; k < N; ++k) *fields[k][i] = x[k];
    ++i;
  });
}

// The sections of several amps side by side in the lanes of L.
template <class L>
struct Gather {
  static constexpr int N = Lanes<L>::kCount;

  // States, and the coefficients too where they are not there yet.
  static void Load(ChainParts<L>& w, ZORVAmp* const* amps, bool coefficients) {
    // Table pointers are not doubles, so they are copied lane by lane outside the visitors, and
    // only along with the coefficients.
    if (coefficients) {
      Each(w, amps, [](auto& wide, auto* const* narrow) { LoadSection<L, true>(wide, narrow); });
      for (int k = 0; k < N; ++k) {
        w.stage1.tables[k] = amps[k]->stage1.tables[0];
        w.stage2.tables[k] = amps[k]->stage2.tables[0];
        w.stage3.tables[k] = amps[k]->stage3.tables[0];
        w.stage4.tables[k] = amps[k]->stage4.tables[0];
      }
    } else {
      Each(w, amps, [](auto& wide, auto* const* narrow) { LoadSection<L, false>(wide, narrow); });
    }
    // The wide ring holds the 11-entry history twice, at i and at i + 11, with pos 0. Lane k takes
    // amp k's entry i as X and Y give it.
    for (int i = 0; i < 11; ++i) {
      double x[N], y[N];
      for (int k = 0; k < N; ++k) x[k] = amps[k]->lowpass.X(i), y[k] = amps[k]->lowpass.Y(i);
      w.lowpass.ring[i].x = w.lowpass.ring[i + 11].x = Lanes<L>::Make(x);
      w.lowpass.ring[i].y = w.lowpass.ring[i + 11].y = Lanes<L>::Make(y);
    }
    w.lowpass.pos = 0;
  }
  static void Store(ChainParts<L>& w, ZORVAmp* const* amps) {
    Each(w, amps, [](auto& wide, auto* const* narrow) { StoreSection<L>(wide, narrow); });
    // Reads 11 entries from the wide ring's current pos and writes each into both halves of the
    // amp's ring, whose pos goes back to 0.
    for (int i = 0; i < 11; ++i) {
      double x[N], y[N];
      Lanes<L>::Split(w.lowpass.ring[w.lowpass.pos + i].x, x);
      Lanes<L>::Split(w.lowpass.ring[w.lowpass.pos + i].y, y);
      for (int k = 0; k < N; ++k) {
        amps[k]->lowpass.ring[i].x = amps[k]->lowpass.ring[i + 11].x = x[k];
        amps[k]->lowpass.ring[i].y = amps[k]->lowpass.ring[i + 11].y = y[k];
      }
    }
    for (int k = 0; k < N; ++k) amps[k]->lowpass.pos = 0;
  }

  // f(a section of these lanes, the same section of each amp), for every section but the
  // lowpass
  template <class Fn>
  static void Each(ChainParts<L>& w, ZORVAmp* const* amps, Fn&& f) {
    // For one ChainParts<double> member, builds the array of that member's address in each amp.
    // Each ZORVAmp reaches its sections through ChainParts<double>, so one pointer to member
    // serves every amp.
    auto pick = [&](auto ChainParts<double>::*member) {
      std::array<std::remove_reference_t<decltype(amps[0]->*member)>*, N> sections;
      for (int k = 0; k < N; ++k) sections[k] = &(amps[k]->*member);
      return sections;
    };
    using P = ChainParts<double>;
    // Seventeen sections in a fixed order; Load and Store handle the lowpass ring themselves.
    f(w.shelf, pick(&P::shelf).data());
    f(w.treble, pick(&P::treble).data());
    f(w.toneStack, pick(&P::toneStack).data());
    f(w.stage1, pick(&P::stage1).data());
    f(w.stage2, pick(&P::stage2).data());
    f(w.stage3, pick(&P::stage3).data());
    f(w.stage4, pick(&P::stage4).data());
    f(w.driveLowpass, pick(&P::driveLowpass).data());
    f(w.highLowpass1, pick(&P::highLowpass1).data());
    f(w.highLowpass2, pick(&P::highLowpass2).data());
    f(w.couplingA1, pick(&P::couplingA1).data());
    f(w.couplingB1, pick(&P::couplingB1).data());
    f(w.couplingE, pick(&P::couplingE).data());
    f(w.couplingF, pick(&P::couplingF).data());
    f(w.couplingA2, pick(&P::couplingA2).data());
    f(w.couplingB2, pick(&P::couplingB2).data());
    f(w.lowCut, pick(&P::lowCut).data());
  }
};

}  // namespace

// A block of one frame, so it uses the active kernel like any block.
double ZORVAmp::ProcessSample(double x) {
  double y = 0;
  ProcessBlock(&x, &y, 1);
  return y;
}

void ZORVAmp::ProcessBlock(const double* x, double* y, int frames) {
  ProcessBlockWith(ActiveKernels(), x, y, frames);
}

void ZORVAmp::ProcessBlockWith(const ChainKernels& kernels, const double* x, double* y, int frames) {
  // Zero or negative counts return without touching the amp or y.
  if (frames <= 0) return;
  kernels.mono(*this, x, y, frames);
}

void ZORVAmp::ProcessBlockPair(ZORVAmp& left, const double* xL, double* yL, ZORVAmp& right, const double* xR,
                               double* yR, int frames) {
  ProcessBlockPairWith(ActiveKernels(), left, xL, yL, right, xR, yR, frames);
}

void ZORVAmp::ProcessBlockPairWith(const ChainKernels& kernels, ZORVAmp& left, const double* xL, double* yL,
                                   ZORVAmp& right, const double* xR, double* yR, int frames) {
  if (frames <= 0) return;
  // The pair kernel runs only when these four values are equal in both amps. Otherwise each amp
  // runs on its own, with the same kernels.
  if (left.factor != right.factor || left.step != right.step || left.gainHi != right.gainHi ||
      left.trafo != right.trafo) {
    left.ProcessBlockWith(kernels, xL, yL, frames);
    right.ProcessBlockWith(kernels, xR, yR, frames);
    return;
  }
  ZORVAmp* amps[2] = {&left, &right};
  const double* x[2] = {xL, xR};
  double* y[2] = {yL, yR};
  // The left amp keeps the pair's coefficients between calls, as long as neither amp's change.
  const bool fresh = left.pairSelf == &left && left.pairPartner == &right &&
                     left.pairVersions[0] == left.coefficientVersion &&
                     left.pairVersions[1] == right.coefficientVersion;
  // fresh holds when this same object built the parts for this same partner and neither amp has
  // taken a new version since. An amp whose fields were copied from another fails the pairSelf
  // test. When the parts are stale the coefficients are loaded too. States are loaded on every
  // call, so state changes from mono runs or ClearStates are carried in.
  Gather<V2>::Load(left.pairParts, amps, !fresh);
  left.pairSelf = &left;
  left.pairPartner = &right;
  left.pairVersions[0] = left.coefficientVersion;
  left.pairVersions[1] = right.coefficientVersion;
  kernels.pair(left.pairParts, amps, x, y, frames);
  // States go back to both amps, so later mono blocks, checks and clears see where the pair left
  // off.
  Gather<V2>::Store(left.pairParts, amps);
}

// A global counter shared by all amps, so no two coefficient states get the same number and none
// is 0. Relaxed order suffices because only uniqueness is needed.
unsigned long long ZORVAmp::NewCoefficientVersion() {
  static std::atomic<unsigned long long> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace ZORV
