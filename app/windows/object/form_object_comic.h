// The comic guide dialog: a comic page's safe line, finish line, bleed and two-page spread with
// its offset, from six presets or free values. Lengths show in cm, bleed and offset in mm, both
// with the user's decimal separator. The dialog keeps its values between showings, so a new
// guide starts from the last template used.
#pragma once

#include <QChar>
#include <QString>

#include <string>

#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace kelm {
class CDizovVector;
class CDizovVectorProp;
struct TComicTemplate;
}  // namespace kelm

namespace shim {
class TUpDown;
}

class TFormObjectComic : public shim::FormBase<QWidget> {
 public:
  explicit TFormObjectComic(QWidget* owner);
  ~TFormObjectComic() override;
  void FormCreate(shim::TObject* Sender) override;

  // Fills the controls from the object's template (the caller sets the name).
  void GetStyle(const kelm::CDizovVector* object);
  // The controls into a template; a size text that is not a number stops there.
  void SetStyle(kelm::TComicTemplate& t) const;
  void SetStyle(kelm::CDizovVectorProp& prop) const;
  static std::wstring Str(int n);
  static QString NStr(int n);
  // The spread offset's controls follow the spread box.
  void UpdateControl();
  void ComboBoxTemplateSelect();
  // A typed size makes the values free ones: no template shows.
  void SizeKeyUp();
  void Translate();
  int Run();

  // The user's decimal separator (the system's by default).
  static QChar DecimalSeparator;
  // A number with the given decimals and the user's separator, and back; false when the text
  // is not a number.
  static QString FormatNumber(double v, int decimals);
  static bool ParseNumber(const QString& text, double* v);

  QLabel *LabelName = nullptr, *LabelTemplate = nullptr, *LabelInner = nullptr, *LabelInnerWidth = nullptr,
         *LabelInnerHeight = nullptr, *LabelOuter = nullptr, *LabelOuterWidth = nullptr, *LabelOuterHeight = nullptr,
         *LabelBleed = nullptr, *LabelOpenOffset = nullptr, *LabelOpenMm = nullptr;
  QLineEdit *EditName = nullptr, *EditInnerWidth = nullptr, *EditInnerHeight = nullptr, *EditOuterWidth = nullptr,
            *EditOuterHeight = nullptr, *EditCut = nullptr, *EditOpen = nullptr;
  QComboBox* ComboBoxTemplate = nullptr;
  shim::TUpDown *UpDownCut = nullptr, *UpDownOpen = nullptr;
  QCheckBox* CheckBoxOpen = nullptr;
  QStatusBar* StatusBar = nullptr;
  QPushButton *BitBtnOk = nullptr, *BitBtnCancel = nullptr;
};
extern TFormObjectComic* FormObjectComic;
