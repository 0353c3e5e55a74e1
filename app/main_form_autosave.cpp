// The frame's autosave tick, recovery offer and autosave clean-up.
#include "app/main_form.h"

void TMainForm::AutoSave() {}
void TMainForm::AutoSaveRecover() {}
void TMainForm::AutoSaveClean(TMDIChild* /*child*/, bool /*remove*/) {}
