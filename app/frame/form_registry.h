// The registry of the program's windows: every one is made at start in its fixed place of the
// creation order, from the frame to the last form, and deleted again in reverse at the end.
// Declared here are the few forms with no behaviour of their own: the specified empty ones
// that no command opens (such as TFormNewTile) and the hidden last form whose creation ends
// start-up.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelm/base/progress.h"
#include "app/document/canvas_dialogs.h"
#include "app/dialogs/about_win.h"
#include "app/dialogs/grid_set_win.h"
#include "app/dialogs/distance_win.h"
#include "app/dialogs/dither_win.h"
#include "app/dialogs/export_win.h"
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
#include "app/dialogs/homo_win.h"
#include "app/dialogs/koma_div_win.h"
#include "app/dialogs/new_project_win.h"
#include "app/dialogs/nombre_adjust_win.h"
#include "app/dialogs/progress_win.h"
#include "app/dialogs/prompt_wins.h"
#include "app/dialogs/psd_option_win.h"
#include "app/dialogs/rotate_win.h"
#include "app/dialogs/select_mode_win.h"
#include "app/dialogs/select_width_win.h"
#include "app/dialogs/user_debug_win.h"
#include "app/windows/form_align.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_control.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/windows/brush/form_brush_size.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_bg_color.h"
#include "app/windows/form_color.h"
#include "app/windows/form_color_management.h"
#include "app/windows/form_debug_log.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/layer/form_layer_property.h"
#include "app/windows/form_navi.h"
#include "app/windows/object/form_object3d.h"
#include "app/windows/object/form_object3d_property.h"
#include "app/windows/form_palette.h"
#include "app/windows/object/form_object.h"
#include "app/windows/object/form_object_add.h"
#include "app/windows/object/form_object_comic.h"
#include "app/windows/object/form_object_img.h"
#include "app/windows/object/form_object_property.h"
#include "app/windows/object/form_object_text.h"
#include "app/windows/form_resource.h"
#include "app/windows/form_shortcut.h"
#include "app/windows/form_shortcut_input.h"
#include "app/windows/form_tab.h"
#include "app/windows/form_texture_property.h"
#include "app/windows/form_toolbar.h"
#include "app/windows/form_undo.h"
#include "app/windows/tool_form.h"
#include "app/dialogs/texture_name_win.h"
#include "app/windows/project/form_project_web.h"
#include "app/windows/project/form_project_nombre.h"
#include "platform/form_base.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class TMDIChild;

namespace kelm {
class CDizovEngine;
}

// Calls the frame makes of other windows, each recorded by its window as "TFormX::Member",
// oldest first: the tests of the frame's refresh order read them back.
std::vector<std::string>& StubCalls();
void RecordStubCall(const char* call);

// Forms without controls or handlers, in creation order, with their captions.
#define VELMIO_EMPTY_FORMS(X) \
  X(TFormNewTile, FormNewTile, "タイル状に並べて新規作成")

#define VELMIO_DECLARE_EMPTY_FORM(T, G, C)   \
  class T : public shim::FormBase<QWidget> { \
   public:                                   \
    explicit T(QWidget* owner);              \
  };                                         \
  extern T* G;
VELMIO_EMPTY_FORMS(VELMIO_DECLARE_EMPTY_FORM)
#undef VELMIO_DECLARE_EMPTY_FORM

// The empty hidden form created last: its creation ends start-up.
class TFormLast : public shim::FormBase<QWidget> {
 public:
  explicit TFormLast(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
};
extern TFormLast* FormLast;

// Creates every window of the program in its fixed order, the frame first and TFormLast last.
void CreateForms();
// One step of CreateForms: notes the window's name in the order, makes it into its global pointer
// and keeps how DestroyForms deletes it again. The developer windows are made through it too.
template <class T>
void MakeForm(T*& global, const char* name);
// Deletes them again, the last first (before the application object goes).
void DestroyForms();
// The class names in the order CreateForms made them.
const std::vector<std::string>& CreatedForms();

// MakeForm's two halves around the window's constructor.
void NoteCreatedForm(const char* name);
void KeepCreatedForm(QWidget* form, const char* name, std::function<void()> deleter);

template <class T>
void MakeForm(T*& global, const char* name) {
  NoteCreatedForm(name);
  shim::CreateForm(global);
  KeepCreatedForm(global, name, [&global] {
    delete global;
    global = nullptr;
  });
}
