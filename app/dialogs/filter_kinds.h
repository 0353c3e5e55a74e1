// The Filter menu's commands by their last-filter kind, the number the frame keeps for the
// repeat-last-filter command. A menu action calls FilterMenuCommand; the repeat calls
// RepeatLastFilter, which opens the same dialog again with its kept or reset values.
#pragma once

enum TFilterKind : int {
  kFilterKindNone = 0,
  kFilterKindHSV = 5,
  kFilterKindPoster = 11,
  kFilterKindGauss = 13,
  kFilterKindMotion = 14,
  kFilterKindRadial = 15,
  kFilterKindLens = 16,
  kFilterKindMosaic = 17,
  kFilterKindNoise = 18,
  kFilterKindCloud = 22,
  kFilterKindSand = 23,
  kFilterKindUnsharp = 25,
};

// Runs the command of a kind; false for a kind whose command is not built (nothing runs).
bool RunFilterKind(int kind);
// Stores the kind for the repeat, then runs its command.
void FilterMenuCommand(int kind);
// The stored kind's command again; nothing without a document window or before any filter.
void RepeatLastFilter();
