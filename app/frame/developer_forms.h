// The developer windows (benchmark, test and brush test) live in app/dev, a room above the rest
// of the program that nothing below it includes. The frame makes them in their places of the
// window order and opens them from the Help menu's developer items only through these entries,
// which InstallDeveloperForms (app/dev/dev_forms.h) fills before CreateForms runs. Left empty,
// those windows are not made and their items do nothing.
#pragma once

#include <functional>

struct TDeveloperForms {
  // Each makes its windows with MakeForm (app/frame/form_registry.h) at its step of CreateForms.
  std::function<void()> CreateBenchAndTest;  // after TFormNombreAdjust
  std::function<void()> CreateBrushTest;     // after TFormLayerMerge
  // The Help menu's developer items.
  std::function<void()> ShowBench;      // modal
  std::function<void()> ShowTest;       // modal
  std::function<void()> ShowBrushTest;  // modeless
};

TDeveloperForms& DeveloperForms();
