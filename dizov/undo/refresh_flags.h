// Main-window refresh flags: which windows the shell refreshes after an operation. Undo and redo
// return them; the shell's FormUpdate takes them.
#pragma once

#include <cstdint>

namespace kelm {

enum TFormUpdate : int32_t {
  FORM_UPDATE_LAYER = 0x1,             // layer window contents and controls
  FORM_UPDATE_OBJECT = 0x2,            // object window contents
  FORM_UPDATE_BRUSH_CONTROL = 0x4,     // brush control window
  FORM_UPDATE_COLOR = 0x8,             // colour window
  FORM_UPDATE_NAVIGATOR = 0x10,        // navigator contents
  FORM_UPDATE_NAVIGATOR_RESIZE = 0x20, // navigator resize
  FORM_UPDATE_SNAP = 0x40,             // snap window controls
  FORM_UPDATE_OBJECT_RESIZE = 0x80,    // object window resize
  FORM_UPDATE_DOCUMENT = 0x100,        // document window repaint
  FORM_UPDATE_DOCUMENT_RESIZE = 0x200, // document window resize
  FORM_UPDATE_BRUSH = 0x400,           // brush window
  FORM_UPDATE_LAYER_RESIZE = 0x800,    // layer window resize and controls
  FORM_UPDATE_PICKER = 0x1000,         // colour picker state
  FORM_UPDATE_TOOLBAR = 0x2000,        // toolbar and tool options
  FORM_UPDATE_TOOL = 0x4000,           // active tool and brush mode
  FORM_UPDATE_TOOL_OPTION = 0x10000,   // tool options
  FORM_UPDATE_OPEN_FOLDER = 0x20000,   // open the active layer's folder in the layer window
  FORM_UPDATE_SCROLL = 0x40000,        // view scroll bars
  FORM_UPDATE_LAYER_PREVIEW = 0x80000, // layer preview
};

}  // namespace kelm
