// The Dev Bench's drawing buttons: each hands the window to its test.
#include "app/dev/dev_bench_draw_runs.h"
#include "app/dev/dev_bench_win.h"

// Forwards the drawing buttons' clicks to free test functions, handing over the form itself and
// keeping no state here. The handlers add no checks or timing of their own. Two circle buttons
// share one function and differ only in its flag: true fills the spans, false does not.
void TFormDevBench::ButtonBltRectClick() { DevBenchBltRect(*this); }
void TFormDevBench::ButtonBltCopyClick() { DevBenchBltCopy(*this); }
void TFormDevBench::ButtonBltRectMaskClick() { DevBenchBltRectMask(*this); }
void TFormDevBench::ButtonInlineClick() { DevBenchInline(*this); }
void TFormDevBench::ButtonPixelSetBlendClick() { DevBenchPixelSetBlend(*this); }
void TFormDevBench::BilinearClick() { DevBenchBilinear(*this); }
void TFormDevBench::ButtonPolygonClick() { DevBenchPolygonRand(*this); }
void TFormDevBench::ButtonPolygon2Click() { DevBenchPolygonCircle(*this, true); }
void TFormDevBench::ButtonPolygon3Click() { DevBenchPolygonCircle(*this, false); }
void TFormDevBench::ButtonGaussClick() { DevBenchGauss(*this); }
void TFormDevBench::ButtonBlendClick() { DevBenchBlend(*this); }
void TFormDevBench::ButtonGradClick() { DevBenchGradGamma(*this); }
