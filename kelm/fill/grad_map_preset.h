// The ready-made gradient maps. Each builder returns a closed map whose default equals its
// working side, named by the caller.
#pragma once

#include <string>

#include "kelm/fill/grad_map_maker.h"

namespace kelm {

class CGradMapPreset {
 public:
  static CGradMapMaker ForeBG(const std::wstring& name);
  static CGradMapMaker ForeBG2(const std::wstring& name);
  static CGradMapMaker BGFore(const std::wstring& name);
  static CGradMapMaker BGFore2(const std::wstring& name);
  static CGradMapMaker ForeTrans(const std::wstring& name);
  static CGradMapMaker BarberPole(const std::wstring& name);
  static CGradMapMaker BarberPole2(const std::wstring& name);
  // Foreground and background bands; the middle anchor at 0.5, 0.34, 0.25 and 0.1.
  static CGradMapMaker Stripe(const std::wstring& name);
  static CGradMapMaker Stripe2(const std::wstring& name);
  static CGradMapMaker Stripe3(const std::wstring& name);
  static CGradMapMaker Stripe4(const std::wstring& name);
  // The same with a transparent band instead of the background.
  static CGradMapMaker StripeB(const std::wstring& name);
  static CGradMapMaker StripeB2(const std::wstring& name);
  static CGradMapMaker StripeB3(const std::wstring& name);
  static CGradMapMaker StripeB4(const std::wstring& name);
  static CGradMapMaker Spectrum(const std::wstring& name);
  static CGradMapMaker Spectrum2(const std::wstring& name);
  // Three colours at 0, 0.5 and 1.
  static CGradMapMaker Linear3(const std::wstring& name, TBpp32 c0, TBpp32 c1, TBpp32 c2);
  static CGradMapMaker TransForeTrans(const std::wstring& name);
  static CGradMapMaker TransForeTrans2(const std::wstring& name);
  static CGradMapMaker Sky(const std::wstring& name);
  static CGradMapMaker Sky2(const std::wstring& name);
  static CGradMapMaker Sky3(const std::wstring& name);
  static CGradMapMaker Sky4(const std::wstring& name);
  static CGradMapMaker Sky5(const std::wstring& name);
  static CGradMapMaker Sky6(const std::wstring& name);
  static CGradMapMaker Sky7(const std::wstring& name);
  // Four flat pastel bands: plain, radial, conic ten times, and conic five times with soft
  // transitions.
  static CGradMapMaker PastelStripe(const std::wstring& name);
  static CGradMapMaker PastelStripe2(const std::wstring& name);
  static CGradMapMaker PastelStripe3(const std::wstring& name);
  static CGradMapMaker PastelStripe4(const std::wstring& name);
  // Three colours from the calling thread's random sequence, darkest first.
  static CGradMapMaker Random(const std::wstring& name);
};

}  // namespace kelm
