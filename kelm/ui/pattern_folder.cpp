/*
 * Classifies pattern file names, keeps an active index and scroll position for each folder, and
 * builds a pattern's thumbnail and loop picture. The two picture builders write into an image
 * owned by the caller and return false for an empty source or a failed resize, so the result must
 * be checked before the image is used.
 */
#include "kelm/ui/pattern_folder.h"

#include "kelm/base/rect.h"
#include "kelm/base/str.h"
#include "kelm/image/img_stretch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/ui/panel_frame.h"
#include "kelm/ui/texture_list_view.h"

namespace kelm {

namespace {

bool PatternSourceEmpty(const CImage32& image) { return image.Width() < 1 || image.Height() < 1; }

}  // namespace

bool IsPatternFile(const std::wstring& fileName) {
  const size_t dot = fileName.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  // The extension keeps its dot and is lowered first, so "A.PNG" matches ".png".
  std::wstring ext = fileName.substr(dot);
  ToLower(ext);
  for (const wchar_t* known : {L".bmp", L".tga", L".jpg", L".jpeg", L".png", L".psd"}) {
    if (ext == known) return true;
  }
  return false;
}

// The old extension moves into the name, so wood.jpg and wood.bmp get separate entries:
// wood_jpg.png and wood_bmp.png.
std::wstring PatternCacheName(const std::wstring& fileName) {
  const size_t dot = fileName.rfind(L'.');
  if (dot == std::wstring::npos) return fileName + L"_.png";
  return fileName.substr(0, dot) + L"_" + fileName.substr(dot + 1) + L".png";
}

bool IsPatternItemName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return name.find_first_of(L"/\\") == std::wstring::npos;
}

void CPatternListState::Store(int folder, int activeIndex, int scrollPos) {
  if (folder >= 0 && folder < kFolders) states_[size_t(folder)] = {activeIndex, scrollPos};
}

// A folder out of range yields {0, 0}, just as Store ignores one.
std::pair<int, int> CPatternListState::Restore(int folder) const {
  if (folder < 0 || folder >= kFolders) return {0, 0};
  return states_[size_t(folder)];
}

bool MakePatternThumb(const CImage32& source, CImage32& thumb) {
  if (PatternSourceEmpty(source)) return false;
  const NRECT fit = FitRect(kPatternThumbSide, kPatternThumbSide, source.Width(), source.Height());
  CImage32 fitted(fit.width, fit.height);
  Stretch(&fitted, &source, 0, 0, fitted.Width(), fitted.Height(), STRETCH_AREA_COVER, nullptr);
  if (!thumb.Resize(kPatternThumbSide, kPatternThumbSide)) return false;
  thumb.Fill(TBpp32::FromValue(0));
  // Centres the fitted picture: in a box of 64, a height of 32 starts at 32 - 16 = 16. The frame
  // below uses the same corner and so surrounds the picture, not the box.
  const int left = kPatternThumbSide / 2 - fitted.Width() / 2;
  const int top = kPatternThumbSide / 2 - fitted.Height() / 2;
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL_DA;  // onto the transparent box
  rec.opacity = 255;
  thumb.Blt(&rec, left, top, &fitted);
  DrawPanelFrame(thumb, left, top, fitted.Width(), fitted.Height(),
                 TBpp32::FromValue(0xFF000000u), 128);
  return true;
}

bool MakePatternLoop(const CImage32& source, CImage32& loop) {
  if (PatternSourceEmpty(source)) return false;
  if (!loop.Resize(kPatternLoopWidth, kPatternLoopHeight)) return false;
  loop.Fill(TBpp32::FromValue(0));
  CDizovTextureView::GetLoopImg(loop, source);
  return true;
}

}  // namespace kelm
