#include "app/dialogs/filter_kinds.h"

#include "app/canvas_commands.h"
#include "app/dialogs/filter_gauss_win.h"
#include "app/dialogs/filter_hsv_win.h"
#include "app/dialogs/filter_lens_win.h"
#include "app/dialogs/filter_mosaic_win.h"
#include "app/dialogs/filter_motion_win.h"
#include "app/dialogs/filter_noise_win.h"
#include "app/dialogs/filter_poster_win.h"
#include "app/dialogs/filter_radial_win.h"
#include "app/dialogs/filter_unsharp_win.h"
#include "app/main_form.h"

bool RunFilterKind(int kind) {
  switch (kind) {
    case kFilterKindHSV: FilterHSVExecute(); return true;
    case kFilterKindPoster: FilterPosterExecute(); return true;
    case kFilterKindGauss: FilterGaussExecute(); return true;
    case kFilterKindMotion: FilterMotionExecute(); return true;
    case kFilterKindRadial: FilterRadialExecute(); return true;
    case kFilterKindLens: FilterLensExecute(); return true;
    case kFilterKindMosaic: FilterMosaicExecute(); return true;
    case kFilterKindNoise: FilterNoiseExecute(); return true;
    case kFilterKindCloud: FilterCloudExecute(0); return true;
    case kFilterKindSand: FilterCloudExecute(1); return true;
    case kFilterKindUnsharp: FilterUnsharpMaskExecute(); return true;
    default: return false;
  }
}

void FilterMenuCommand(int kind) {
  MainForm->LastFilter = kind;
  RunFilterKind(kind);
}

void RepeatLastFilter() {
  if (MainForm->AC() == nullptr) return;
  RunFilterKind(MainForm->LastFilter);
}
