#pragma once
// One common-cathode triode gain stage at the oversampled rate: grid network, grid
// conduction above the cathode, cathode resistor with bypass capacitor, and the plate
// current read from the stage's transfer table.

#include "Lanes.h"

namespace ZORV {

// The constant leading factors of the grid-conduction root, for a grid network of source
// resistance a and grid resistance b (grid current k (V_g - V_k)^2 + m (V_g - V_k)).
template <class L>
struct GridTerms {
  L c0{}, kV1{}, c1{}, kV2{}, kU{}, kV3{}, c2{};
};

// What one sample of a stage reads and changes, for any lane type.
template <class L>
struct TriodeLanes {
  const double* tables[Lanes<L>::kCount] = {};  // each lane's transfer table, not owned
  L aboveRange{}, belowRange{};                 // each table's entries 0 and 1399
  L fsCk{};                                     // f_s C_k
  L R_eq{};                                     // 1 / (C_k f_s + 1/R_k)
  L I_b{};                                      // B / R_p
  L R_out{};                                    // R_p || R_L
  L divider{};
  L bias{};  // 1e-24 added to the divided input of a fixed network; -0 (adds nothing) for stage 2
  // the fixed grid network, and the drive-controlled one of stage 2
  L G_s{}, G_g{}, invKRR{};
  L G_s2{}, G_g2{}, invKRR2{};
  GridTerms<L> grid, grid2;
  L V_k{};   // cathode voltage
  L V_gk{};  // grid-to-cathode voltage of the latest sample
  L I_p{};   // plate current of the latest sample
  L I_g{};   // grid current of the latest sample

  template <class Fn>
  void Coefficients(Fn&& f) {
    f(fsCk), f(R_eq), f(I_b), f(R_out), f(divider), f(G_s), f(G_g), f(invKRR), f(G_s2), f(G_g2), f(invKRR2),
        f(bias);
    f(aboveRange), f(belowRange);
    for (GridTerms<L>* g : {&grid, &grid2})
      f(g->c0), f(g->kV1), f(g->c1), f(g->kV2), f(g->kU), f(g->kV3), f(g->c2);
  }
  template <class Fn>
  void State(Fn&& f) {
    f(V_k), f(V_gk), f(I_p), f(I_g);
  }
  // One sample. u: the previous stage's output node, V. kDriven: stage 2's network. Lanes
  // that each hold a different stage run the fixed form, stage 2's lane with its network in
  // place of the fixed one.
  template <bool kDriven>
  ZORV_INLINE L Step(L u) {
    V_k = (fsCk * V_k + I_g + I_p) * R_eq;
    const L u1 = u + 1e-24;
    L vgk = kDriven ? divider * u1 - V_k : divider * u1 + bias - V_k;
    const auto conducts = Positive(vgk);
    L ig = Splat<L>(0.0);
    if (Any(conducts)) {
      // Balance (u - V_g)/a = V_g/b + k (V_g - V_k)^2 + m (V_g - V_k), root above V_k:
      // D = (2am + 1) b^2 + 2ab - 4kab^2 V_k + (m^2 b^2 + 2bm + 1) a^2 - 4a^2 kb V_k + 4kb^2 a u,
      // V_g = (sqrt(D) + 2kab V_k - ((bm + 1) a + b)) / (k a b) / 2.
      const GridTerms<L>& g = kDriven ? grid2 : grid;
      // D is positive whenever the grid conducts; only rounding at absurd levels makes it not.
      const L D = PositivePart(g.c0 - g.kV1 * V_k + g.c1 - g.kV2 * V_k + g.kU * u1);
      const L V_g = (Sqrt(D) + g.kV3 * V_k - g.c2) * (kDriven ? invKRR2 : invKRR) * 0.5;
      const L i = (u1 - V_g) * (kDriven ? G_s2 : G_s) - (kDriven ? G_g2 : G_g) * V_g;
      ig = Select(conducts, i, ig);
      vgk = Select(conducts, V_g - V_k, vgk);
    }
    I_g = ig;
    V_gk = vgk;
    I_p = TableLookup(tables, aboveRange, belowRange, vgk);
    return (I_b - I_p) * R_out + 1e-24;
  }
};

class ZORV_Triode : public TriodeLanes<double> {
public:
  virtual ~ZORV_Triode() = default;

  // Stage constants, in SI units; sets the initial operating point at the given rate.
  struct Constants {
    const double* table;
    double R_s, R_g, divider, R_out, R_k, C_k, I_b, initialIp, invKRR;
  };
  void Configure(const Constants& c, double oversampledRate);
  // Rate change: the companion resistance follows, the state stays.
  void SetRate(double oversampledRate);
  // Stage 2's network from the drive potentiometer's legs.
  void SetDrivenNetwork(double R_upper);

  // Stages 1, 3 and 4 (fixed grid network), and stage 2 through the drive network.
  ZORV_INLINE double Process(double u) { return Step<false>(u); }
  ZORV_INLINE double ProcessDriven(double u) { return Step<true>(u); }

  // Plate current from the table, interpolated; clamped at both ends of the range.
  double PlateCurrent(double vgk) const { return TableLookup(tables, vgk); }

  double R_s = 0, R_g = 0;    // the fixed grid network
  double R_s2 = 0, R_g2 = 0;  // stage 2's, from "Drive"
  double R_k = 0, C_k = 0;
  double dt = 0, f_s = 0;
  double k = 1.96896589e-07, m = 1.746257931e-05;  // grid current k (V_g-V_k)^2 + m (V_g-V_k)

private:
  GridTerms<double> MakeGridTerms(double a, double b) const;
};

}  // namespace ZORV
