#include "dizov/file/file_types.h"

#include <array>
#include <string_view>

#include "dizov/model/message_text.h"

namespace {

struct Kind {
  std::wstring_view ext;
  bool loadable, savable;
};

// Projects (".vlps") and standalone vector layers (".rvl") open but are never written as a
// document; ".vlibin" is the companion of a ".vli" and never a document by itself.
constexpr std::array<Kind, 11> kKinds = {{
    {L".jpg", true, true},   {L".jpeg", true, true}, {L".png", true, true},
    {L".tif", true, true},   {L".tiff", true, true}, {L".bmp", true, true},
    {L".rvl", true, false},  {L".vlp", true, true},  {L".vli", true, true},
    {L".vlps", true, false}, {L".psd", true, true},
}};

const Kind* Find(const std::wstring& ext) {
  for (const Kind& k : kKinds) {
    if (k.ext == ext) return &k;
  }
  return nullptr;
}

constexpr const wchar_t* kTitle = L"velmio+";

// The single-kind entries both filters end with.
constexpr const wchar_t* kImageKinds =
    L"|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg;*.jpeg|TIFF (*.tif)|*.tif;*.tiff";

}  // namespace

bool IsLoadableExt(std::wstring ext) {
  const Kind* k = Find(ext);
  return k != nullptr && k->loadable;
}

bool IsSavableExt(std::wstring ext) {
  const Kind* k = Find(ext);
  return k != nullptr && k->savable;
}

std::wstring FileTypeText(int row) {
  // Japanese, English, simplified Chinese; any other locale shows the Japanese text.
  static const wchar_t* const kProject[3] = {L"プロジェクト", L"Project", L"项目"};
  static const wchar_t* const kImageFile[3] = {L"画像ファイル", L"Image File", L"图像文件"};
  const int locale = kelm::SLocale();
  const int l = locale == kelm::SLOCALE_ENGLISH || locale == kelm::SLOCALE_CHINESE ? locale : kelm::SLOCALE_JAPANESE;
  if (row == 40) return kProject[l];
  if (row == 41) return kImageFile[l];
  return {};
}

std::wstring OpenImageFilter() {
  std::wstring f = FileTypeText(41);
  f += L"|*.bmp;*.png;*.jpeg;*.jpg;*.tif;*.tiff;*.vlp;*.vli;*.vlibin;*.rvl;*.psd";
  f += std::wstring(L"|") + kTitle + L" (*.vlp)|*.vlp";
  f += std::wstring(L"|") + kTitle + L" (*.vli+.vlibin)|*.vli;*.vlibin";
  f += std::wstring(L"|") + kTitle + FileTypeText(40) + L" (*.vlps)|*.vlps";
  f += L"|PSD (*.psd)|*.psd";
  return f + kImageKinds;
}

std::wstring ImportImageFilter() {
  std::wstring f = FileTypeText(41);
  f += L"|*.bmp;*.png;*.jpeg;*.jpg;*.tif;*.tiff";
  return f + kImageKinds;
}
