/*
 * Connects the frame's developer-window entries to this room's forms through callbacks that create
 * or show them.
 */
#include "app/dev/dev_forms.h"

#include "app/dev/dev_bench_win.h"
#include "app/dev/dev_brush_win.h"
#include "app/dev/dev_test_win.h"
#include "app/frame/developer_forms.h"
#include "app/frame/form_registry.h"

void InstallDeveloperForms() {
  TDeveloperForms& forms = DeveloperForms();
  forms.CreateBenchAndTest = [] {
    MakeForm(FormDevBench, "TFormDevBench");
    MakeForm(FormDevTest, "TFormDevTest");
  };
  forms.CreateBrushTest = [] { MakeForm(FormDevBrush, "TFormDevBrush"); };
  // The form pointer is read when the callback runs, so installing before the windows exist works.
  forms.ShowBench = [] {
    if (FormDevBench != nullptr) FormDevBench->ShowModal();
  };
  forms.ShowTest = [] {
    if (FormDevTest != nullptr) FormDevTest->ShowModal();
  };
  // Opened with show, unlike the two above.
  forms.ShowBrushTest = [] {
    if (FormDevBrush != nullptr) FormDevBrush->show();
  };
}
