// Materials placed over a raster layer (pictures and comic-panel frames) and the objects of a
// vector layer: add, delete, reset, reorder and draw materials into the layer; add image, text and
// comic-page objects; centre the selected objects on the canvas. Each records one undo step or
// none when it refuses.
#pragma once

#include <string>

#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEventBase;
class CTextBalloon;
struct TComicTemplate;

namespace command {

// Window refresh flags of a centring: layers and objects windows, navigator, document view.
constexpr int kVectorCenterFlags = 0x123;

// ---- Materials of the active raster layer ----
// The picture centred at (x, y); on 8- and 1-bit layers it is turned to grey first, in place.
bool EventAddMaterial(CDizovEventBase* ev, CImage32* image, double x, double y);
// A frame of the given rectangle and line width, black or the foreground colour.
bool EventAddMaterialKoma(CDizovEventBase* ev, double x, double y, double w, double h, int lineWidth,
                          bool foreColor);
// False without a material, else the result of redrawing the overlay.
bool EventDeleteMaterial(CDizovEventBase* ev);
// False, recording nothing, without a current material.
bool EventResetMaterial(CDizovEventBase* ev, bool resetScale, bool resetAngle, const std::string& caption);
void EventUpperMaterial(CDizovEventBase* ev, const std::string& caption);
void EventLowerMaterial(CDizovEventBase* ev, const std::string& caption);
// Draws every material into the layer's pixels and removes them. 16-bit layers have no blend
// of colour pictures into them: refused, materials kept.
void EventMergeMaterial(CDizovEventBase* ev, const std::string& caption);

// ---- Objects of the active vector layer, added at the top ----
void EventVectorAddImage(CDizovEventBase* ev, const CImage32& image, const std::wstring& name);
void EventVectorAddText(CDizovEventBase* ev, const CTextBalloon& balloon, int x, int y,
                        const std::wstring& text);
void EventVectorAddComicGuide(CDizovEventBase* ev, const TComicTemplate& paper, const std::wstring& description);

// Moves the selected objects so that the mean of their centres lands on the canvas centre.
// kVectorCenterFlags, or 0 without an editable active layer or selected object.
int EventVectorObjectCenter(CDizovEventBase* ev);

}  // namespace command
}  // namespace kelm
