#include "dizov/engine/engine.h"

namespace kelm {

void CDizovEngine::ConvertLayerTo64bpp(CDizovLayer*, TProgressCallback) {}
void CDizovEngine::ConvertLayerTo32bpp(CDizovLayer*, TProgressCallback) {}
void CDizovEngine::ConvertLayerTo8bpp(CDizovLayer*, bool, TProgressCallback) {}
void CDizovEngine::ConvertLayerTo1bpp(CDizovLayer*, TProgressCallback) {}
void CDizovEngine::ConvertLayerDisableAlpha(TProgressCallback) {}
void CDizovEngine::ConvertLayerBright(TBpp32, TProgressCallback) {}
void CDizovEngine::ConvertFixHalftone(TProgressCallback) {}
void CDizovEngine::ForceColorLayer() {}
void CDizovEngine::ForceColorLayer32() {}
void CDizovEngine::ForceColorLayer64() {}
void CDizovEngine::ForceGrayLayer() {}
void CDizovEngine::ConvertLC(TLayerChannel c) { lc = c; }

}  // namespace kelm
