#include "ZORV_Triode.h"

namespace ZORV {

void ZORV_Triode::Configure(const Constants& c, double oversampledRate) {
  tables[0] = c.table;
  aboveRange = c.table[0];
  belowRange = c.table[1399];
  R_s = c.R_s;
  G_s = 1 / c.R_s;
  R_g = c.R_g;
  G_g = 1 / c.R_g;
  divider = c.divider;
  bias = 1e-24;
  R_out = c.R_out;
  R_k = c.R_k;
  C_k = c.C_k;
  I_b = c.I_b;
  invKRR = c.invKRR;
  dt = 1 / oversampledRate;
  f_s = oversampledRate;
  R_eq = 1 / (C_k * f_s + 1 / R_k);
  fsCk = f_s * C_k;
  grid = MakeGridTerms(R_s, R_g);
  V_k = R_eq * c.initialIp;
  I_p = c.initialIp;
  I_g = 0;
}

void ZORV_Triode::SetRate(double oversampledRate) {
  dt = 1 / oversampledRate;
  f_s = oversampledRate;
  R_eq = 1 / (C_k / dt + 1 / R_k);
  fsCk = f_s * C_k;
}

void ZORV_Triode::SetDrivenNetwork(double R_upper) {
  // a 1 MOhm potentiometer whose lower leg is shunted by the fixed grid resistor
  const double R_lower = 1000000 - R_upper;
  R_s2 = R_s + R_upper;
  R_g2 = 1 / (1 / R_lower + 1 / R_g);
  divider = R_g2 / (R_s2 + R_g2);
  G_s2 = 1 / R_s2;
  G_g2 = 1 / R_g2;
  invKRR2 = 1 / (k * R_g2 * R_s2);
  grid2 = MakeGridTerms(R_s2, R_g2);
}

GridTerms<double> ZORV_Triode::MakeGridTerms(double a, double b) const {
  // The constant leading factors of the root, in the same order of operations, so that the
  // stage gives the same bits as the full expression.
  GridTerms<double> g;
  g.c0 = (2 * a * m + 1) * b * b + 2 * a * b;
  g.kV1 = 4 * k * a * b * b;
  g.c1 = (m * m * b * b + 2 * b * m + 1) * a * a;
  g.kV2 = 4 * a * a * k * b;
  g.kU = 4 * k * b * b * a;
  g.kV3 = 2 * k * a * b;
  g.c2 = (b * m + 1) * a + b;
  return g;
}

}  // namespace ZORV
