// Tone moves while a signal runs. The stack's three states mean something only under the
// coefficients they were computed with: kept as they are, a move releases what they hold as
// a burst of up to +38 dB. They are carried over through the network's physical state, the
// voltages on its three capacitors, which a move of the potentiometers leaves in place.
// Trapezoidal integration of the network, with time counted in units of 1/c, is exactly the
// bilinear transform the stack is built with.
#include <cmath>
#include <utility>

#include "ZORV_ToneStack.h"

namespace ZORV {

namespace {

constexpr int kMax = 4;

// a x = b for the leading n x n block, by Gaussian elimination with partial pivoting;
// false when a is singular.
bool Solve(int n, double (&a)[kMax][kMax], double (&b)[kMax], double (&x)[kMax]) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (!(std::fabs(a[pivot][col]) > 0)) return false;
    for (int k = 0; k < n; ++k) std::swap(a[col][k], a[pivot][k]);
    std::swap(b[col], b[pivot]);
    for (int r = col + 1; r < n; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int k = col; k < n; ++k) a[r][k] -= f * a[col][k];
      b[r] -= f * b[col];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    double sum = b[r];
    for (int k = r + 1; k < n; ++k) sum -= a[r][k] * x[k];
    x[r] = sum / a[r][r];
  }
  return true;
}

// The network as a state space in the capacitor voltages q (input to treble node across C1,
// slope node to bass node across C2, slope node to middle wiper across C3), s scaled by 1/c:
// q' = A q + B u, y = C q + D u. Its trapezoidal state after a sample is v = (I + A) q + B u.
struct Network {
  double A[3][3] = {}, B[3] = {}, C[3] = {}, D = 0;
  double zir[3][3] = {};  // the next three outputs without input, from each unit v

  bool Build(const ZORV_ToneStack& t) {
    // A potentiometer at an end shorts a leg: a milliohm keeps the nodes apart.
    const auto g = [](double r) { return 1 / (r > 1e-3 ? r : 1e-3); };
    const double G1a = g((1 - t.t) * t.R1), G1b = g(t.t * t.R1);  // treble, above and below the wiper
    const double G2 = g(t.l * t.R2);                              // bass
    const double G3a = g((1 - t.m) * t.R3), G3b = g(t.m * t.R3);  // middle, above and below the wiper
    const double G4 = 1 / t.R4;                                   // slope
    const double cap[3] = {t.C1, t.C2, t.C3};
    for (int j = 0; j < 4; ++j) {  // unit q1, q2, q3, then unit u
      const double q1 = j == 0, q2 = j == 1, q3 = j == 2, u = j == 3;
      // Unknown node voltages A, O (output), D (bass to middle); T = u - q1, B = A - q2,
      // W = A - q3. Currents: into O, into D, into the node group A, B, W.
      double m[kMax][kMax] = {
          {G1b, -(G1a + G1b), 0}, {G2 + G3a, 0, -(G2 + G3a)}, {-(G4 + G1b + G2 + G3a + G3b), G1b, G2 + G3a}};
      double rhs[kMax] = {-G1a * (u - q1) + G1b * q2, G2 * q2 + G3a * q3,
                          -G4 * u - G1b * q2 - G2 * q2 - G3a * q3 - G3b * q3};
      double nodes[kMax];
      if (!Solve(3, m, rhs, nodes)) return false;
      const double VA = nodes[0], VO = nodes[1], VD = nodes[2];
      const double VT = u - q1, VB = VA - q2, VW = VA - q3;
      const double i[3] = {G1a * (VT - VO), G1b * (VB - VO) + G2 * (VB - VD), G3a * (VW - VD) + G3b * VW};
      for (int r = 0; r < 3; ++r) {
        if (j < 3)
          A[r][j] = i[r] / cap[r] / t.c;
        else
          B[r] = i[r] / cap[r] / t.c;
      }
      if (j < 3)
        C[j] = VO;
      else
        D = VO;
    }
    for (int j = 0; j < 3; ++j) {
      double v[kMax] = {};
      v[j] = 1;
      for (int step = 0; step < 3; ++step) {
        double m[kMax][kMax], q[kMax];
        for (int r = 0; r < 3; ++r)
          for (int k = 0; k < 3; ++k) m[r][k] = (r == k ? 1 : 0) - A[r][k];
        if (!Solve(3, m, v, q)) return false;
        zir[step][j] = C[0] * q[0] + C[1] * q[1] + C[2] * q[2];
        for (int r = 0; r < 3; ++r) v[r] = q[r] + A[r][0] * q[0] + A[r][1] * q[1] + A[r][2] * q[2];
      }
    }
    return true;
  }

  // The capacitor voltages q and input u behind the next three outputs y without input
  // and the latest output F.
  bool Recover(const double (&y)[3], double F, double (&q)[kMax], double& u) const {
    double m[kMax][kMax], rhs[kMax] = {y[0], y[1], y[2]}, v[kMax];
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m[r][k] = zir[r][k];
    if (!Solve(3, m, rhs, v)) return false;
    double s[kMax][kMax], b[kMax] = {v[0], v[1], v[2], F}, x[kMax];
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) s[r][k] = (r == k ? 1 : 0) + A[r][k];
      s[r][3] = B[r];
    }
    for (int k = 0; k < 3; ++k) s[3][k] = C[k];
    s[3][3] = D;
    if (!Solve(4, s, b, x)) return false;
    for (int k = 0; k < 3; ++k) q[k] = x[k];
    u = x[3];
    return true;
  }

  // The next three outputs without input, from capacitor voltages q and the latest input u.
  void Outputs(const double (&q)[kMax], double u, double (&y)[3]) const {
    double v[3];
    for (int r = 0; r < 3; ++r) v[r] = q[r] + A[r][0] * q[0] + A[r][1] * q[1] + A[r][2] * q[2] + B[r] * u;
    for (int i = 0; i < 3; ++i) y[i] = zir[i][0] * v[0] + zir[i][1] * v[1] + zir[i][2] * v[2];
  }
};

}  // namespace

void ZORV_ToneStack::Retune(double bassPos, double loMidPos, double hiMidPos) {
  // The states as the outputs they give without further input (1e-24 aside).
  double y[3];
  y[0] = s1;
  y[1] = s2 - nA1 * y[0];
  y[2] = s3 - nA2 * y[0] - nA1 * y[1];
  Network before;
  double q[kMax] = {}, u = 0;
  const bool known = before.Build(*this) && before.Recover(y, F, q, u);

  Discretize(bassPos, loMidPos, hiMidPos);
  Network after;
  if (!known || !after.Build(*this)) return;
  after.Outputs(q, u, y);
  const double n1 = y[0], n2 = y[1] + nA1 * y[0], n3 = y[2] + nA2 * y[0] + nA1 * y[1];
  if (std::isfinite(n1) && std::isfinite(n2) && std::isfinite(n3)) {
    s1 = n1;
    s2 = n2;
    s3 = n3;
  }
}

}  // namespace ZORV
