#pragma once
// The amp's signal chain, written once for any lane type: one amp runs it in `double`
// directly on its own sections, two amps in the two lanes of `V2` on copies gathered from
// both. "Gain Lo/Hi" and "Trafo" are compile-time choices of the block loop.

#include "Lanes.h"
#include "ZORV_Filters.h"
#include "ZORV_ToneStack.h"
#include "ZORV_Triode.h"

namespace ZORV {

// Where the transformer curve y (0.68 - 0.02 y^2) turns over, at sqrt(34/3): beyond it the
// cubic would fall, invert and then grow without bound, so y is held there.
constexpr double kTransformerTurn = 3.3665016461206929;
template <class L>
ZORV_INLINE L TransformerCurve(L y) {
  y = AtMost(y, kTransformerTurn);
  y = AtLeast(y, -kTransformerTurn);
  return (y * 0.68 - y * y * y * 0.02) * 1.5;  // soft cubic, small-signal gain 1.02
}

// The one amp's sections carry their designs as well; wider lanes carry only what runs.
template <class L>
struct SectionTypes {
  using Triode = TriodeLanes<L>;
  using ToneStack = ToneFilter<L>;
};
template <>
struct SectionTypes<double> {
  using Triode = ZORV_Triode;
  using ToneStack = ZORV_ToneStack;
};

// Every section one pass of the chain runs through.
template <class L>
struct ChainParts {
  Shelf<L> shelf;
  Treble<L> treble;
  typename SectionTypes<L>::ToneStack toneStack;
  typename SectionTypes<L>::Triode stage1, stage2, stage3, stage4;
  Lowpass10<L> lowpass;
  OnePole<L> driveLowpass, highLowpass1, highLowpass2;
  OnePole<L> couplingA1, couplingB1, couplingE, couplingF, couplingA2, couplingB2, lowCut;

  // Each simple section, for gathering and scattering lanes (the lowpass has its own ring).
  template <class Fn>
  void Sections(Fn&& f) {
    f(shelf), f(treble), f(toneStack), f(stage1), f(stage2), f(stage3), f(stage4);
    f(driveLowpass), f(highLowpass1), f(highLowpass2), f(couplingA1), f(couplingB1), f(couplingE);
    f(couplingF), f(couplingA2), f(couplingB2), f(lowCut);
  }
};

// One oversampled pass in ten units: each triode stage, the filters after it
// (AfterStageN), the tone stack with the treble network and the transformer curve
// (ToneAndTreble), and the lowpass in front of decimation (Lowpass), so that the block
// loop can run consecutive sub-samples through different units at once.
template <class L, bool kHi, bool kTrafo>
struct Chain {
  ChainParts<L>& p;
  L driveScale, level;

  ZORV_INLINE L AfterStage1(L y) {
    y = p.couplingA1.Highpass(y);
    y = p.couplingA2.Highpass(y);
    return p.driveLowpass.Lowpass(driveScale * y) + 1e-24;
  }
  ZORV_INLINE L AfterStage2(L y) {
    y = p.couplingB1.Highpass(y);
    y = p.couplingB2.Highpass(y);
    if (!kHi) return p.lowCut.Highpass(y);
    y = p.shelf.Process(y + 1e-24);
    return p.highLowpass1.Lowpass(y + 1e-24) + 1e-24;
  }
  // (the Lo path has no stage 3: the block loop passes its sub-samples on)
  ZORV_INLINE L AfterStage3(L y) {
    y = p.couplingE.Highpass(y);
    return p.highLowpass2.Lowpass(y) + 1e-24;
  }
  ZORV_INLINE L AfterStage4(L y) { return p.couplingF.Highpass(y); }

  ZORV_INLINE L ToneAndTreble(L y) {
    y = y * level * 0.011 + 1e-19 + 1e-24;
    y = p.toneStack.Process(y);
    y = p.treble.Process(y);
    if (kTrafo) y = TransformerCurve(y);
    return y;
  }
  ZORV_INLINE L Lowpass(L y) { return p.lowpass.Process(y + 1e-19); }
};

}  // namespace ZORV
