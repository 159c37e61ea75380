#pragma once
// Input material for the golden renders, computed with additions and multiplications only,
// so that every platform feeds the plug-in exactly the same bits.

#include <limits>
#include <vector>

namespace golden {

// A sine by the "magic circle" recurrence: e is 2 sin(w / 2), w the step in radians.
struct Circle {
  double x, y, e;
  double Next() {
    x += e * y;
    y -= e * x;
    return y;
  }
};

// Plucked notes of three partials, a new note every noteFrames, the peak level rising from
// quiet (clean) to loud (clipping) over the notes; `seed` picks a different set of pitches.
inline std::vector<double> Plucks(int frames, int noteFrames, int seed) {
  static const double kSteps[] = {0.0118, 0.0157, 0.0211, 0.0279, 0.0352, 0.0468, 0.0627, 0.0823};
  std::vector<double> out(frames);
  Circle p[3] = {};
  double env = 0, peak = 0.003;
  for (int i = 0; i < frames; ++i) {
    if (i % noteFrames == 0) {
      const double e = kSteps[(i / noteFrames * 3 + seed) % 8];
      p[0] = {0, 1, e};
      p[1] = {0, 0.5, 2 * e};
      p[2] = {0, 0.3, 3.01 * e};
      env = 1;
      peak *= 2.3;
    }
    out[i] = peak * env * (p[0].Next() + p[1].Next() + p[2].Next()) * 0.55;
    env *= 0.99965;
  }
  return out;
}

// Values no instrument sends: rails of +-1000 held for a while, then non-finite and absurd
// samples, then an ordinary pluck to show the amp recovers.
inline std::vector<double> Hostile(int frames) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double odd[] = {nan, inf, -inf, 1e30, -1e30, 3.4e38, -1e-310};
  std::vector<double> out = Plucks(frames, frames / 4, 5);
  for (int i = 0; i < frames / 2; ++i) {
    if (i < frames / 4)
      out[i] = (i / 300) % 2 ? -1000.0 : 1000.0;
    else
      out[i] = odd[(i / 7) % 7] * ((i % 3) ? 1 : -1);
  }
  return out;
}

}  // namespace golden
