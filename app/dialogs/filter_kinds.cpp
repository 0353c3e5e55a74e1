/*
 * Turns a filter kind number into the call that starts that filter, for the menu and for the
 * repeat command alike. A menu command records its number in the main form's LastFilter and goes
 * through one switch; the repeat feeds the recorded number back into the same switch, so a case
 * added there serves both.
 */
#include "app/dialogs/filter_kinds.h"

#include "app/document/canvas_commands.h"
#include "app/dialogs/filter_balance_win.h"
#include "app/dialogs/filter_channel_win.h"
#include "app/dialogs/filter_chromatic_win.h"
#include "app/dialogs/filter_concent_win.h"
#include "app/dialogs/filter_gauss_win.h"
#include "app/dialogs/filter_hsv_win.h"
#include "app/dialogs/filter_lens_win.h"
#include "app/dialogs/filter_level_win.h"
#include "app/dialogs/filter_mosaic_win.h"
#include "app/dialogs/filter_motion_win.h"
#include "app/dialogs/filter_noise_win.h"
#include "app/dialogs/filter_poster_win.h"
#include "app/dialogs/filter_radial_win.h"
#include "app/dialogs/filter_ryusen_win.h"
#include "app/dialogs/filter_tonecurve_win.h"
#include "app/dialogs/filter_uni_win.h"
#include "app/dialogs/filter_unsharp_win.h"
#include "app/dialogs/filter_wagara_win.h"
#include "app/dialogs/grad_edit_win.h"
#include "app/frame/main_form.h"

// True means only that a case matched: what the started command did, or whether it changed
// anything, is not looked at.
bool RunFilterKind(int kind) {
  switch (kind) {
    // -1 leaves the histogram display as it was last chosen.
    case kFilterKindLevel: FilterLevelExecute(-1); return true;
    case kFilterKindTonecurve: FilterTonecurveExecute(); return true;
    case kFilterKindChannelAmp: FilterChannelExecute(); return true;
    case kFilterKindChannelOp: FilterARGBExecute(); return true;
    case kFilterKindHSV: FilterHSVExecute(); return true;
    case kFilterKindBalance: FilterBalanceExecute(); return true;
    case kFilterKindChromatic: FilterChromaticAbeExecute(); return true;
    // Monochrome and negative run on the frame without a dialog.
    case kFilterKindMonoY:
    case kFilterKindMonoRGB:
    // Three kinds share this call, so the number is passed on to tell them apart.
    case kFilterKindNegaPosi: MainForm->DirectFilter(kind); return true;
    case kFilterKindPoster: FilterPosterExecute(); return true;
    case kFilterKindGradmap: FilterGradmapExecute(); return true;
    case kFilterKindGauss: FilterGaussExecute(); return true;
    case kFilterKindMotion: FilterMotionExecute(); return true;
    case kFilterKindRadial: FilterRadialExecute(); return true;
    case kFilterKindLens: FilterLensExecute(); return true;
    case kFilterKindMosaic: FilterMosaicExecute(); return true;
    case kFilterKindConcent: FilterConcentExecute(); return true;
    case kFilterKindRyusen: FilterRyusenExecute(); return true;
    case kFilterKindUni: FilterUniExecute(); return true;
    case kFilterKindWagara: FilterWagaraExecute(); return true;
    case kFilterKindNoise: FilterNoiseExecute(); return true;
    // Cloud and sand share one entry function; the argument 0 or 1 selects between them.
    case kFilterKindCloud: FilterCloudExecute(0); return true;
    case kFilterKindSand: FilterCloudExecute(1); return true;
    case kFilterKindUnsharp: FilterUnsharpMaskExecute(); return true;
    default: return false;
  }
}

void FilterMenuCommand(int kind) {
  // Stored before the command runs and whatever it returns, so a dialog that was cancelled can
  // still be repeated.
  MainForm->LastFilter = kind;
  RunFilterKind(kind);
}

void RepeatLastFilter() {
  if (MainForm->AC() == nullptr) return;
  // A LastFilter of kFilterKindNone reaches the switch's default and runs nothing.
  RunFilterKind(MainForm->LastFilter);
}
