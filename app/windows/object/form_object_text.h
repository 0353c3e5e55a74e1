// The text window: types a text and sets its style for one text object, for several text objects
// at once (style only, the text box hidden) or for a text layer. Its callers fill it, show it
// modally and write it back on OK; while it is shown a 100 ms timer previews the edits on the
// document once the user has paused for more than half a second (check boxes, colours, unit and
// alignment preview at once). The pause is measured on kelm::NTick, so tests step it.
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/form_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace kelm {
class CDizovLayer;
class CDizovVector;
class CTextBalloon;
}  // namespace kelm

namespace shim {
class TUpDown;
}

class TFormObjectText : public shim::FormBase<QWidget> {
 public:
  explicit TFormObjectText(QWidget* owner);
  ~TFormObjectText() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormClose(shim::TObject* Sender, shim::TCloseAction& Action) override;

  // Fills the font box from the program's font list, on the first call only.
  void UpdateFontList();
  // Vertical writing follows a font whose name starts with "@".
  void UpdateColumnCheck();
  // True when any of the ten recent fonts is named.
  static bool EnabledRecentFont();
  void GetStyle(const kelm::CDizovVector* object);
  void GetStyle(const kelm::CDizovLayer* layer);
  // The controls into a balloon; with text also the memo's lines (nothing at all when the memo
  // has none), the first of them into firstLine.
  void SetStyle(kelm::CTextBalloon& balloon, std::wstring& firstLine, bool withText);
  void SetStyle(kelm::CDizovVector* object, bool withText);
  void SetStyle(kelm::CDizovLayer* layer, bool withText);
  void SaveConfig();
  static std::wstring Str(int n);
  static QString NStr(int n);

  // The preview into the active document's current text object or text layer.
  void UpdateChild();
  // Marks a change for the timer.
  void OnChange();
  void AfterFontSelect();
  void UpdateMemoStyle();
  void UpdateControl();
  void UpdateView();
  void SelectRecentFont(int n);
  // The 100 ms tick: the OK rule, then the pending change once 501 ms have passed.
  void TimerTimer();
  // The size or a margin box half a unit up or down (only an up-down's direction counts); a
  // text that is not a number stays.
  void StepValue(QComboBox* box, bool up);
  void UpDownFontClick(bool up);
  void SpeedButtonClick();
  void ButtonExchangeClick();
  void ButtonClearClick();
  // Typing postpones a pending preview.
  void KeyTick();
  // Which colour a swatch press chooses: 0 text, 1 outline, 2 second outline.
  void ChooseColor(int which);
  // The memo's lines: none when it is empty.
  std::vector<std::wstring> MemoLines() const;

  QStatusBar* StatusBar = nullptr;
  QLabel *LabelFont = nullptr, *LabelSize = nullptr, *LabelUnit = nullptr, *LabelColor = nullptr,
         *LabelCharMargin = nullptr, *LabelLineMargin = nullptr, *LabelAlign = nullptr, *LabelRot = nullptr,
         *LabelDeg = nullptr, *LabelEdgeColor = nullptr, *LabelEdgeWidth = nullptr, *LabelEdgePixel = nullptr,
         *LabelEdgeColor2 = nullptr, *LabelEdgeWidth2 = nullptr, *LabelEdgePixel2 = nullptr;
  QComboBox *ComboBoxFont = nullptr, *ComboBoxSize = nullptr, *ComboBoxUnit = nullptr,
            *ComboBoxCharMargin = nullptr, *ComboBoxLineMargin = nullptr, *ComboBoxAlign = nullptr;
  shim::TUpDown *UpDownFont = nullptr, *UpDownSize = nullptr, *UpDownCM = nullptr, *UpDownLM = nullptr,
                *UpDownRot = nullptr, *UpDownEdge = nullptr, *UpDownEdge2 = nullptr;
  QPushButton *SpeedButton = nullptr, *BitBtnOk = nullptr, *BitBtnCancel = nullptr, *ButtonClear = nullptr,
              *ButtonExchange = nullptr;
  QCheckBox *CheckBoxBold = nullptr, *CheckBoxItalic = nullptr, *CheckBoxUnder = nullptr, *CheckBoxStrike = nullptr,
            *CheckBoxAA = nullptr, *CheckBoxColumn = nullptr, *CheckBoxEdge = nullptr, *CheckBoxPreview = nullptr;
  QLabel *PaintBoxColor = nullptr, *PaintBoxEdge = nullptr, *PaintBoxEdge2 = nullptr;
  QLineEdit *EditRot = nullptr, *EditEdge = nullptr, *EditEdge2 = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QTimer* Timer = nullptr;
  QMenu* PopupMenu = nullptr;
  std::array<QAction*, 10> RecentFontItems{};

  bool FontListDirty = true;
  // The object under edit as it was; the object window's callers restore it from here.
  std::unique_ptr<kelm::CDizovVector> SavedObject;
  int32_t LastFontIndex = 0;
  uint32_t TextColor = 0xFF000000u, EdgeColor = 0xFFFFFFFFu, EdgeColor2 = 0xFF000000u;
  std::array<QImage, 3> Swatches;
  bool Loading = false;
  bool ChangePending = false;
  uint64_t ChangeTick = 0;

 private:
  void Translate();
  void LoadBalloon(const kelm::CTextBalloon& tb);
};
extern TFormObjectText* FormObjectText;
