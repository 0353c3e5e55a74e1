/*
 * Gives the navigator window its caption and its buttons their hints in the current language.
 * English and Chinese come from the row table, Japanese hints from a second list that follows the
 * same button order. TranslateNavi names the fields, adds the Japanese hints if needed, then hands
 * the table to the routine shared by the tool windows, and returns both results as one.
 */
#include "app/translation/translate_tools.h"

#include <QToolButton>
#include <QWidget>

#include <array>

#include "app/windows/form_navi.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// The seven tool buttons have no hints in the design: Japanese gets its own hints here too.
constexpr auto kNaviRows = std::to_array<TTextRow>({
    {"FormNavi", TSet::WindowCaption, "Navigator", "导航器"},
    {"ToolButtonZoomIn", TSet::Hint, "Zoom In", "放大视图"},
    {"ToolButtonZoomOut", TSet::Hint, "Zoom Out", "缩小视图"},
    {"ToolButtonZoomDefault", TSet::Hint, "100% Display", "100% 显示"},
    {"ToolButtonLeft", TSet::Hint, "Rotate Left", "向左旋转"},
    {"ToolButtonRight", TSet::Hint, "Rotate Right", "向右旋转"},
    {"ToolButtonFlip", TSet::Hint, "Flip (Mirror)", "水平翻转"},
    {"ToolButtonDefault", TSet::Hint, "Reset Rotation/Flip", "重置旋转/翻转"},
});

// Language 0 gives the same buttons, in the same order, their Japanese hints.
constexpr std::array<const char*, 7> kNaviJapaneseHints = {
    "表示の拡大", "表示の縮小", "100%表示", "左回転", "右回転", "左右反転", "回転・反転の終了",
};

}  // namespace

std::span<const TTextRow> NaviRows() { return kNaviRows; }

TApplied TranslateNavi(const TTextSetter& set) {
  TFormNavi* f = FormNavi;
  // Without a window the result is empty: nothing set and nothing reported missing.
  if (f == nullptr) return {};
  // Must come before the lookup below, which finds the buttons by these names.
  NameFields({{f, "FormNavi"},
      {f->ToolButtonZoomIn, "ToolButtonZoomIn"},
      {f->ToolButtonZoomOut, "ToolButtonZoomOut"},
      {f->ToolButtonZoomDefault, "ToolButtonZoomDefault"},
      {f->ToolButtonLeft, "ToolButtonLeft"},
      {f->ToolButtonRight, "ToolButtonRight"},
      {f->ToolButtonFlip, "ToolButtonFlip"},
      {f->ToolButtonDefault, "ToolButtonDefault"}});
  TApplied applied;
  if (kelm::SLocale() == kelm::SLOCALE_JAPANESE) {
    for (size_t i = 0; i < kNaviJapaneseHints.size(); ++i) {
      // Row 0 is the window caption, so hint i belongs to row i + 1: hint 0 goes to
      // ToolButtonZoomIn in row 1, hint 6 to ToolButtonDefault in row 7.
      const TTextRow& row = kNaviRows[i + 1];
      QObject* button = f->findChild<QObject*>(QString::fromLatin1(row.control));
      if (button == nullptr) {
        applied.missing.emplace_back(row.control);
        continue;
      }
      set(button, row, QString::fromUtf8(kNaviJapaneseHints[i]));
      ++applied.set;
    }
  }
  // Runs in every language, so its counts are added to those of the Japanese loop.
  const TApplied other = TranslateToolWindow(f, kNaviRows, kelm::SLocale(), set);
  applied.set += other.set;
  applied.missing.insert(applied.missing.end(), other.missing.begin(), other.missing.end());
  return applied;
}

}  // namespace translation
