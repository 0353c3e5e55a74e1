#include "app/windows/tool_form.h"

#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <vector>

#include "app/frame/main_form.h"
#include "kelm/base/config_file.h"

kelm::CConfigFile* ToolFormConfig() { return MainForm != nullptr ? &MainForm->MainConfig.config : nullptr; }

namespace {

// The tool windows asked to show before the frame: they map once the frame has. A window
// manager then knows the frame they are transient for, keeps them with it (above it, minimised
// along with it) from the first start on, and without one they map above it.
class ShowAfterFrame : public QObject {
 public:
  static ShowAfterFrame& Of() {
    static auto* self = new ShowAfterFrame;
    return *self;
  }
  void Add(QWidget* form) {
    if (watched_ != MainForm) {
      watched_ = MainForm;
      MainForm->installEventFilter(this);
    }
    forms_.emplace_back(form);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == MainForm && event->type() == QEvent::Show && !forms_.empty()) {
      // After the frame's own map request, which its show sends once this event is through.
      QTimer::singleShot(0, this, [this] {
        std::vector<QPointer<QWidget>> forms;
        forms.swap(forms_);
        for (const QPointer<QWidget>& form : forms)
          if (!form.isNull()) form->show();
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> watched_;
  std::vector<QPointer<QWidget>> forms_;
};

}  // namespace

void ShowToolForm(QWidget* form) {
  // The order of the maps matters to the X window system alone.
  if (MainForm == nullptr || form == MainForm || MainForm->isVisible() ||
      QGuiApplication::platformName() != QLatin1String("xcb")) {
    form->show();
  } else {
    ShowAfterFrame::Of().Add(form);
  }
}

bool LoadToolFormPlace(shim::FormBase<QWidget>* form, const char* section, bool sized, bool* shown) {
  const kelm::CConfigFile* config = ToolFormConfig();
  int32_t left = 0;
  if (config == nullptr || !kelm::ConfigGetNum(*config, section, "Left", left)) return false;
  *shown = true;
  int32_t top = form->Top(), width = form->Width(), height = form->Height();
  kelm::ConfigGetNum(*config, section, "Top", top);
  if (sized) {
    kelm::ConfigGetNum(*config, section, "Width", width);
    kelm::ConfigGetNum(*config, section, "Height", height);
  }
  kelm::ConfigGetBool(*config, section, "Visible", *shown);
  // The stored bounds are the outer frame's, placed by the frame the window manager gives it.
  form->SetBounds(left, top, width, height);
  if (*shown) ShowToolForm(form);
  return true;
}

void SaveToolFormPlace(const shim::FormBase<QWidget>* form, const char* section, bool sized, bool shown) {
  kelm::CConfigFile* config = ToolFormConfig();
  if (config == nullptr) return;
  kelm::ConfigSetNum(*config, section, "Left", form->Left());
  kelm::ConfigSetNum(*config, section, "Top", form->Top());
  if (sized) {
    kelm::ConfigSetNum(*config, section, "Width", form->Width());
    kelm::ConfigSetNum(*config, section, "Height", form->Height());
  }
  kelm::ConfigSetBool(*config, section, "Visible", shown);
}

TToolForm::TToolForm(QWidget* owner) : FormBase(owner) {}

// The key stays as it was: Qt goes on with it as with any key the window does not use.
void TToolForm::FormKeyDown(shim::TObject*, uint16_t& Key, shim::TShiftState) {
  if (MainForm != nullptr && Key != 0) MainForm->OnWheneverKeydown(Key);
}

void TToolForm::FormKeyUp(shim::TObject*, uint16_t& Key, shim::TShiftState) {
  if (MainForm != nullptr && Key != 0) MainForm->OnWheneverKeyup(Key);
}

void TToolForm::TranslateOnce() {
  if (!FirstActivation) return;
  Translate();
  FirstActivation = false;
}

void TToolForm::FormActivate(shim::TObject*) { TranslateOnce(); }

void TToolForm::FormClose(shim::TObject*, shim::TCloseAction&) { ShownFlag = false; }

void TToolForm::LoadPlace(const char* section, bool sized) {
  if (!LoadToolFormPlace(this, section, sized, &ShownFlag)) InitWindowPos();
}

void TToolForm::SavePlace(const char* section, bool sized) const {
  SaveToolFormPlace(this, section, sized, ShownFlag);
}

void TToolForm::ShowPlaced() {
  ShownFlag = true;
  if (!isVisible()) ShowToolForm(this);
}

void TToolForm::enterEvent(QEnterEvent* event) {
  MouseOver = true;
  FormBase::enterEvent(event);
}

void TToolForm::leaveEvent(QEvent* event) {
  MouseOver = false;
  FormBase::leaveEvent(event);
}
