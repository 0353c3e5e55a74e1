// One language on screen: started in Japanese, English or Chinese, the program shows every form
// (the frame, each tool window, each dialog) as a user meets it, and every text it shows there
// (window captions, labels, buttons, boxes, tabs, column heads, combo and list entries, the menu
// bar's menus and every row of every menu and submenu) is a text of that language's tables or a
// name the user or the system supplies (numbers, font, profile and file names). In Chinese a
// text that reads English stands only where the tables give it to that very control, or where a
// run-time text or message of the language is English; a form with a second role (the gradient
// editor as the gradient-map filter's dialog) is walked in both. Qt's own dialogs that the program
// shows (message boxes, the file chooser) speak the same language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/grad_edit_win.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/windows/form_new.h"
#include "app/windows/form_palette.h"
#include "app/windows/project/form_project_nombre.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "tests/app/dialog_fit.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/interface_texts.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

class LanguageWalk : public velmio_test::JapaneseFrameTest {};

// One text on screen, where it stands and the name a translation row gives its control.
struct WalkText {
  std::string where;
  QString text;
  const QObject* control = nullptr;
  QString row;
};

// The name a row uses for a menu row: a submenu's row is named by its menu.
QString WalkActionRow(const QAction* a) {
  return a->objectName().isEmpty() && a->menu() != nullptr ? a->menu()->objectName() : a->objectName();
}

// The name a row uses for a control: the entries of a radio group are named by the group.
QString WalkControlRow(const QWidget* w) {
  if (w->objectName().isEmpty() && qobject_cast<const QGroupBox*>(w->parentWidget()) != nullptr) {
    return w->parentWidget()->objectName();
  }
  return w->objectName();
}

void WalkMenu(const std::string& where, const QMenu* menu, std::vector<WalkText>& out) {
  for (const QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const std::string at = where + " > " + (a->objectName().isEmpty() ? a->text().toStdString() : a->objectName().toStdString());
    out.push_back({at, a->text(), a, WalkActionRow(a)});
    if (a->menu() != nullptr) WalkMenu(at, a->menu(), out);
  }
}

// Every text the form shows: its caption and those of its visible controls, all entries of its
// lists, and its menus (the bar's and the pop-ups the form owns) with their submenus.
std::vector<WalkText> WalkTexts(const std::string& formName, QWidget* form) {
  std::vector<WalkText> out;
  // A frameless window shows no caption.
  if (!form->windowFlags().testFlag(Qt::FramelessWindowHint)) {
    out.push_back({formName + " caption", form->windowTitle(), form, form->objectName()});
  }
  const auto at = [&formName](const QObject* o, const char* kind) {
    const std::string name = o->objectName().isEmpty() ? std::string(o->metaObject()->className()) : o->objectName().toStdString();
    return formName + " " + name + " " + kind;
  };
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (auto* menu = qobject_cast<QMenu*>(w)) {
      // A pop-up menu of this form, walked from its root: a submenu or a bar's menu hangs on
      // another menu's row and is walked from there.
      if (menu->parentWidget() == nullptr || menu->parentWidget()->window() != form) continue;
      if (menu->menuAction()->associatedObjects().isEmpty()) WalkMenu(at(menu, "menu"), menu, out);
      continue;
    }
    if (w->window() != form || !w->isVisible()) continue;
    const QString row = WalkControlRow(w);
    if (auto* l = qobject_cast<QLabel*>(w)) out.push_back({at(w, "text"), l->text(), w, row});
    if (auto* b = qobject_cast<QAbstractButton*>(w)) out.push_back({at(w, "text"), b->text(), w, row});
    if (auto* g = qobject_cast<QGroupBox*>(w)) out.push_back({at(w, "title"), g->title(), w, row});
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      // A tab's row names its page.
      const auto* pages = qobject_cast<const QTabWidget*>(tabs->parentWidget());
      for (int i = 0; i < tabs->count(); ++i) {
        const QString page = pages != nullptr && pages->widget(i) != nullptr ? pages->widget(i)->objectName() : row;
        out.push_back({at(w, "tab"), tabs->tabText(i), w, page});
      }
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) out.push_back({at(w, "entry"), c->itemText(i), w, row});
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
      for (int i = 0; i < list->count(); ++i) out.push_back({at(w, "entry"), list->item(i)->text(), w, row});
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
      if (!tree->isHeaderHidden()) {
        for (int i = 0; i < tree->columnCount(); ++i) out.push_back({at(w, "column"), tree->headerItem()->text(i), w, row});
      }
    }
    if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      for (QAction* a : bar->actions()) {
        if (!a->isVisible()) continue;
        out.push_back({at(w, "menu"), a->text(), a, WalkActionRow(a)});
        if (a->menu() != nullptr) WalkMenu(at(w, "menu") + " " + a->text().toStdString(), a->menu(), out);
      }
    }
  }
  return out;
}

// Controls whose entries the user or the system names: the palette groups' labels (label.xml),
// the colour profiles' descriptions (the profile files) and the installed fonts' names.
bool WalkSuppliedControl(const QObject* control) {
  return control != nullptr && (control == FormPalette->ComboBox || control == FormNew->ComboBoxProfileRGB ||
                                control == FormNew->ComboBoxProfileCMYK || control == FormProjectExport->ComboBoxFont);
}

// Texts that stay as the design has them in every language, with the reason; an entry names the
// form and the start of the text's place.
struct WalkLeft {
  const char* form;
  const char* where;
  const char* reason;
};

const WalkLeft kWalkLeft[] = {
    {"FormColor", "FormColor QMenu menu", "the colour pop-up's rows, which its Part keeps in English"},
};

// A form that also opens in another role, with other controls shown; the role is entered as the
// command that opens it enters it, and left by hiding the form.
struct WalkRole {
  const char* form;
  const char* role;
  void (*enter)();
};

const WalkRole kWalkRoles[] = {
    {"FormGradEdit", "gradient-map filter", [] { FormGradEdit->SetFilterMode(); }},
};

// The texts the tables give each control in the language, by form and control name.
std::map<std::pair<QString, QString>, std::set<QString>> WalkRowTexts(int language) {
  std::map<std::pair<QString, QString>, std::set<QString>> rows;
  if (language == kelm::SLOCALE_JAPANESE) return rows;
  for (const velmio_test::InterfaceTable& t : velmio_test::InterfaceTables()) {
    for (const translation::TTextRow& row : t.rows) {
      const char* text = language == kelm::SLOCALE_ENGLISH ? row.english : row.chinese;
      rows[{t.form->objectName(), QString::fromLatin1(row.control)}].insert(
          text == nullptr ? translation::AAStr() : QString::fromUtf8(text));
    }
  }
  return rows;
}

TEST_F(LanguageWalk, EveryFormShowsOnlyItsLanguage) {
  std::set<const WalkLeft*> used;
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    FitRemakeIn(*this, language);
    ASSERT_EQ(kelm::SLocale(), language);
    const std::set<QString> table = velmio_test::LanguageTexts(language);
    const std::set<QString> runTime = velmio_test::RunTimeTexts(language);
    const auto rowTexts = WalkRowTexts(language);
    // In Japanese a form shows the design texts; those of the forms designed in English are
    // their tables' English texts (the design marks more menu keys than the English rows).
    const auto unmarked = [](QString text) { return text.remove(QLatin1Char('&')); };
    std::map<QString, std::set<QString>> englishDesign;
    std::set<QString> japaneseDesign;
    for (const translation::TJapaneseTable& t : translation::JapaneseDesignTables()) japaneseDesign.insert(t.form()->objectName());
    for (const velmio_test::InterfaceTable& t : velmio_test::InterfaceTables()) {
      // The forms with Japanese design texts show no English in Japanese.
      if (japaneseDesign.count(t.form->objectName()) != 0) continue;
      for (const translation::TTextRow& row : t.rows) {
        if (row.english != nullptr) englishDesign[t.form->objectName()].insert(unmarked(QString::fromUtf8(row.english)));
      }
    }
    size_t forms = 0, texts = 0;
    // Fails on each text of the form that is not of the language.
    const auto check = [&](const std::string& name, QWidget* form) {
      for (const WalkText& t : WalkTexts(name, form)) {
        const QString text = t.text.trimmed();
        if (text.isEmpty()) continue;
        ++texts;
        if (velmio_test::SuppliedName(text) || velmio_test::NeutralText(text) || WalkSuppliedControl(t.control)) continue;
        // A label the form fills when it opens (the printer's values) still has its name.
        if (t.control != nullptr && text == t.control->objectName()) continue;
        const char* fault = "not in the table of language ";
        if (language == kelm::SLOCALE_CHINESE && !velmio_test::HasCjk(text)) {
          // English in Chinese: the text the tables give this control, or a run-time one.
          const auto here = rowTexts.find({form->objectName(), t.row});
          if (here != rowTexts.end() && here->second.count(t.text) != 0) continue;
          if (runTime.count(t.text) != 0 || velmio_test::ComposedText(text, runTime)) continue;
          fault = "English no table gives this control in language ";
        } else if (table.count(t.text) != 0 || velmio_test::ComposedText(text, table)) {
          continue;
        }
        if (language == kelm::SLOCALE_JAPANESE) {
          if (velmio_test::HasCjk(text) || englishDesign[form->objectName()].count(unmarked(t.text)) != 0) continue;
        }
        const WalkLeft* left = nullptr;
        for (const WalkLeft& l : kWalkLeft) {
          if (name == l.form && t.where.rfind(l.where, 0) == 0) left = &l;
        }
        if (left != nullptr) {
          used.insert(left);
          continue;
        }
        ADD_FAILURE() << fault << language << ": " << t.where << ": \""
                      << t.text.toStdString() << "\"";
      }
    };
    std::map<QString, QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows[w->objectName()] = w;
    std::vector<std::pair<std::string, QWidget*>> walked;
    for (const std::string& cls : CreatedForms()) {
      const std::string name = cls.substr(1);
      // The last form, the resource holder and the tile form are never shown.
      if (name == "FormLast" || name == "FormResource" || name == "FormNewTile") continue;
      // The developer windows open only from the developer menu, which stays hidden until the
      // about box's seventh press; they name the engine's workings in English.
      if (velmio_test::DeveloperForm(name)) continue;
      QWidget* form = windows[QString::fromStdString(name)];
      ASSERT_NE(form, nullptr) << name;
      walked.emplace_back(name, form);
    }
    // The windows on screen at start, as they come up: before any event, so before anyone
    // activates them.
    for (const auto& [name, form] : walked) {
      if (form->isVisible()) check(name, form);
    }
    // The frame, whose first show translates the menus and the dialogs; then every form as it
    // is opened, read at its show, before its activation can run.
    MainForm->show();
    QCoreApplication::processEvents();
    for (const auto& [name, form] : walked) {
      const bool wasShown = form->isVisible();
      form->show();
      ++forms;
      check(name, form);
      QCoreApplication::processEvents();
      // A menu the bar cannot fit hides behind its overflow mark: its caption is not seen.
      for (const QMenuBar* bar : form->findChildren<QMenuBar*>()) {
        if (!bar->isVisible()) continue;
        for (QAction* a : bar->actions()) {
          if (a->isVisible() && !bar->rect().contains(bar->actionGeometry(a))) {
            ADD_FAILURE() << name << " menu bar hides " << a->text().toStdString();
          }
        }
      }
      if (!wasShown) form->hide();
    }
    for (const WalkRole& role : kWalkRoles) {
      QWidget* form = windows[QString::fromLatin1(role.form)];
      ASSERT_NE(form, nullptr) << role.form;
      role.enter();
      form->show();
      QCoreApplication::processEvents();
      check(std::string(role.form), form);
      form->hide();
      QCoreApplication::processEvents();
    }
    EXPECT_GT(forms, 90u);
    EXPECT_GT(texts, 1500u);
  }
  for (const WalkLeft& l : kWalkLeft) EXPECT_EQ(used.count(&l), 1u) << "no longer needed: " << l.form << " " << l.where;
}

// The button and label texts of the Qt dialog that open() runs, read once it shows; the dialog is
// then closed. The dialog is really shown, not answered by a script.
std::vector<QString> WalkQtDialogTexts(const std::function<void()>& open) {
  std::vector<QString> texts;
  bool seen = false;
  shim::Dialogs::SetScripted(false);
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    seen = true;
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
      if (b->isVisible() && !b->text().isEmpty()) texts.push_back(b->text());
    }
    for (const QLabel* l : dialog->findChildren<QLabel*>()) {
      if (l->isVisible() && !l->text().trimmed().isEmpty()) texts.push_back(l->text());
    }
    dialog->close();
  });
  open();
  shim::Dialogs::SetScripted(true);
  EXPECT_TRUE(seen) << "no dialog showed";
  return texts;
}

bool WalkHasKana(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) return true;
  }
  return false;
}

struct WalkQtLanguage {
  int language;
  const char* catalogue;  // the Debian package's file, or null for Qt's own English
  const char* cancel;
};

const WalkQtLanguage kWalkQtLanguages[] = {
    {kelm::SLOCALE_CHINESE, "qtbase_zh_CN", "取消"},
    {kelm::SLOCALE_JAPANESE, "qtbase_ja", "キャンセル"},
    {kelm::SLOCALE_ENGLISH, nullptr, "Cancel"},
};

// Qt's own dialogs, the message box and the file chooser the program shows, read the interface
// language: no English in Japanese or Chinese, no kana in Chinese, no Japanese or Chinese in
// English; each is closed by its Cancel of the language. English follows Chinese and Japanese, so
// their texts must not stay.
TEST_F(LanguageWalk, QtDialogsReadTheInterfaceLanguage) {
  for (const WalkQtLanguage& l : kWalkQtLanguages) {
    SCOPED_TRACE(l.language);
    if (l.catalogue != nullptr) {
      const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') +
                           QLatin1String(l.catalogue) + QStringLiteral(".qm");
      if (!velmio::testing_deps::Have("qt6-translations-l10n", QFileInfo::exists(file))) return;
    }
    FitRemakeIn(*this, l.language);
    MainForm->show();
    QCoreApplication::processEvents();
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"message box",
         [] {
           shim::Dialogs::Message(MainForm, QString(), QStringLiteral("?"), kelm::NDialog::TYPE_QUESTION,
                                  kelm::NDialog::BUTTON_YES_NO_CANCEL);
         }},
        {"file chooser",
         [] {
           QString name;
           int filter = 1;
           shim::Dialogs::OpenFile(MainForm, QStringLiteral("velmio"), QStringLiteral("PNG (*.png)"), &filter,
                                   QDir::tempPath(), &name);
         }},
    };
    for (const auto& [what, open] : dialogs) {
      SCOPED_TRACE(what);
      const std::vector<QString> texts = WalkQtDialogTexts(open);
      EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromUtf8(l.cancel)), texts.end());
      for (const QString& text : texts) {
        const QString letters = QString(text).remove(QRegularExpression(QStringLiteral("[^\\p{L}]")));
        if (letters.isEmpty() || velmio_test::SuppliedName(text) || text == QStringLiteral("?")) continue;
        const bool cjk = velmio_test::HasCjk(text);
        const bool fault = l.language == kelm::SLOCALE_ENGLISH ? cjk
                           : l.language == kelm::SLOCALE_CHINESE ? !cjk || WalkHasKana(text)
                                                                 : !cjk;
        EXPECT_FALSE(fault) << "another language: \"" << text.toStdString() << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace app_test
