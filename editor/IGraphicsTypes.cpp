/*
 * Turns an optional IBlend into the raster library's mode word and weight; a null blend gives a
 * source-alpha copy at weight 1.
 */
#include "IGraphicsTypes.h"

#include "RasterModes.h"

int RasterModeOf(const IBlend* blend) {
  switch (blend ? blend->method : BlendDefault) {
    case BlendCopy: return RasterModeCopy;
    case BlendAdd: return RasterModeAdd | RasterUseSourceAlpha;
    case BlendDodge: return RasterModeDodge | RasterUseSourceAlpha;
    default: return RasterModeCopy | RasterUseSourceAlpha;
  }
}

float RasterWeightOf(const IBlend* blend) {
  return blend ? blend->weight : 1.0f;
}
