// The developer room's entry: fills the frame's developer-window entries (app/frame/
// developer_forms.h) with this room's benchmark, test and brush-test windows. The program's entry
// calls it before the windows are created; so do the test and benchmark programs that show them.
#pragma once

void InstallDeveloperForms();
