// The Filter menu's commands by their last-filter kind, the number the frame keeps for the
// repeat-last-filter command. A menu action calls FilterMenuCommand; the repeat calls
// RepeatLastFilter, which opens the same dialog again with its kept or reset values.
#pragma once

enum TFilterKind : int {
  kFilterKindNone = 0,
  kFilterKindLevel = 1,
  kFilterKindTonecurve = 2,
  kFilterKindChannelAmp = 3,
  kFilterKindChannelOp = 4,
  kFilterKindHSV = 5,
  kFilterKindBalance = 6,
  kFilterKindChromatic = 7,
  kFilterKindMonoY = 8,
  kFilterKindMonoRGB = 9,
  kFilterKindNegaPosi = 10,
  kFilterKindPoster = 11,
  kFilterKindGradmap = 12,
  kFilterKindGauss = 13,
  kFilterKindMotion = 14,
  kFilterKindRadial = 15,
  kFilterKindLens = 16,
  kFilterKindMosaic = 17,
  kFilterKindNoise = 18,
  kFilterKindConcent = 19,
  kFilterKindRyusen = 20,
  kFilterKindUni = 21,
  kFilterKindCloud = 22,
  kFilterKindSand = 23,
  kFilterKindWagara = 24,
  kFilterKindUnsharp = 25,
};

// Runs the command of a kind; false for a kind whose command is not built (nothing runs).
bool RunFilterKind(int kind);
// Stores the kind for the repeat, then runs its command.
void FilterMenuCommand(int kind);
// The stored kind's command again; nothing without a document window or before any filter.
void RepeatLastFilter();
