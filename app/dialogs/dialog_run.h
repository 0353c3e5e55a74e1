// The modal run of the size dialogs. A scripted run (tests, through platform/dialogs.h) shows no
// window, yet passes the show and activation handlers before the script answers and the hide
// handler after, as a shown form would.
#pragma once

#include <QWidget>

#include "platform/form_base.h"

int RunSizeDialog(shim::FormBase<QWidget>* form);
