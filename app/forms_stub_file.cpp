#include "app/forms_stub_file.h"

#include "app/forms_stub.h"

TFormShortcut* FormShortcut = nullptr;

TFormShortcut::TFormShortcut(QWidget* owner) : FormBase(owner) { setWindowTitle(QStringLiteral("FormShortcut")); }

void TFormShortcut::Apply() { RecordStubCall("TFormShortcut::Apply"); }
