// The object clipboard between two open documents on the program's clipboard: copy and cut of
// selected objects, paste into the active vector layer of either document with one undo step in
// each document touched (undo and redo compared on the layer's vector-layer file), the cut marks,
// and the blocks that only get cleared (a changed source, a closed source, another run's block).
// Also the vector-layer file export and import, and the message for an unreadable file.
#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>

#include <mutex>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "app/windows/object/form_object.h"
#include "dizov/engine/engine.h"
#include "dizov/file/vli_vector.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "kelm/win/clip_vector.h"
#include "kelm/win/util_clipboard.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

class ObjectClipboard : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  }

  // A document with a 32-bit layer, then vector layers each of the given number of rectangles
  // (object i of vector layer j = 1, 2, ... at x = 10 j + i, so that copies can be told apart);
  // the last layer active.
  TMDIChild* Doc(const std::vector<int>& objects) {
    TMDIChild* w = NewDoc(64, 48);
    kelm::CDizovEngine* e = w->ac->Core();
    std::vector<kelm::engine_test::LayerPlan> plan = {{kelm::LAYER_32BPP, -1}};
    for (size_t j = 0; j < objects.size(); ++j) plan.push_back({kelm::LAYER_VECTOR, -1});
    kelm::engine_test::BuildStack(*e, plan);
    for (size_t j = 0; j < objects.size(); ++j) {
      for (int i = 0; i < objects[j]; ++i) e->AddVector(e->LayerAt(int(j) + 1), -1)->SetRect(10.0 * (j + 1) + i, 2, 5, 5);
    }
    w->ac->Data()->Undo()->Clear();
    return w;
  }
  static void Activate(TMDIChild* w) {
    MainForm->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    QCoreApplication::processEvents();
    ASSERT_EQ(MainForm->AC(), w);
  }
  static kelm::CDizovEngine* E(TMDIChild* w) { return w->ac->Core(); }
  static kelm::CDizovLayerVector& Objects(TMDIChild* w, int layer) { return E(w)->LayerAt(layer)->Vector(); }
  static void Select(TMDIChild* w, int layer, const std::vector<int>& indices) {
    E(w)->SetActive(layer);
    TFormObject::TList& list = Objects(w, layer).List();
    for (int i = 0; i < list.sel.num; ++i) *list.sel.items[i] = false;
    for (int i : indices) *list.sel.items[i] = true;
    list.index = indices.back();
  }
  static std::vector<int> Xs(TMDIChild* w, int layer) {
    std::vector<int> xs;
    for (int i = 0; i < Objects(w, layer).Num(); ++i) xs.push_back(Objects(w, layer).Object(i)->OfsX());
    return xs;
  }
  static std::vector<int> SelectedOf(TMDIChild* w, int layer) {
    std::vector<int> s;
    for (int i = 0; i < Objects(w, layer).Num(); ++i) {
      if (Objects(w, layer).Selected(i)) s.push_back(i);
    }
    return s;
  }
  static std::vector<int> CutOf(TMDIChild* w, int layer) {
    std::vector<int> s;
    for (int i = 0; i < Objects(w, layer).Num(); ++i) {
      if (Objects(w, layer).Object(i)->prop.cut) s.push_back(i);
    }
    return s;
  }
  // The layer as its vector-layer file.
  static std::string Rvl(TMDIChild* w, int layer) {
    TiXmlDocument doc;
    kelm::CDizovFileVLIVector::Save(E(w)->Width(), E(w)->Height(), E(w)->LayerAt(layer), doc, false);
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
  }
  static std::string LastStep(TMDIChild* w) {
    const kelm::CUndoData* u = w->ac->Data()->Undo()->NextUndo();
    return u != nullptr ? u->name : std::string();
  }
  static int Steps(TMDIChild* w) { return w->ac->Data()->Undo()->count; }
  static void Undo(TMDIChild* w, bool redo) {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    redo ? w->ac->OnRedo() : w->ac->OnUndo();
  }
};

TEST_F(ObjectClipboard, CopyPasteCutAndStaleBlocks) {
  enum Between { kNothing, kAddToSource, kCloseSource, kOtherRun, kCopyAgain };
  struct Case {
    const char* name;
    bool cut;
    bool sameDoc;       // paste into the source document's other vector layer
    Between between;
    int pastes;
    std::vector<int> destXs;    // the destination layer after the pastes
    std::vector<int> sourceXs;  // the source layer after them
    const char* destStep;       // the destination document's last step ("" none)
    const char* sourceStep;     // the source document's, when another one
    bool blockAfter;            // the clipboard still names objects
  };
  // Source: layer 1 of A, objects x = 10 .. 19, with 2, 5 and 7 selected (cut: 2 and 5).
  // Destination: layer 2 of B (or of A), objects x = 20, 21.
  const Case cases[] = {
      {"copy 3 of 10, paste twice", false, false, kNothing, 2, {20, 21, 12, 15, 17, 12, 15, 17},
       {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, "Paste Vector", "", true},
      {"cut and paste in one document", true, true, kNothing, 2, {20, 21, 12, 15},
       {10, 11, 13, 14, 16, 17, 18, 19}, "Cut/Paste Vector", "", false},
      {"cut in A, paste in B", true, false, kNothing, 1, {20, 21, 12, 15},
       {10, 11, 13, 14, 16, 17, 18, 19}, "Paste Vector", "Cut Vector", false},
      {"copy, add to the source, paste", false, false, kAddToSource, 1, {20, 21},
       {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 99}, "", "", false},
      {"copy, close the source, paste", false, false, kCloseSource, 1, {20, 21}, {}, "", "", false},
      {"another run's block", false, false, kOtherRun, 1, {20, 21}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, "", "",
       false},
      {"cut, then copy something else", true, false, kCopyAgain, 1, {20, 21, 11},
       {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, "Paste Vector", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild* a = Doc({10, 2});
    TMDIChild* b = c.sameDoc ? a : Doc({0, 0});
    if (!c.sameDoc) {
      // B's destination is its layer 2 with the same two objects as A's.
      for (int i = 0; i < 2; ++i) E(b)->AddVector(E(b)->LayerAt(2), -1)->SetRect(20 + i, 2, 5, 5);
      b->ac->Data()->Undo()->Clear();
    } else {
      for (int i = 0; i < 2; ++i) Objects(a, 2).Object(i)->SetRect(20 + i, 2, 5, 5);
    }
    Activate(a);
    Select(a, 1, c.cut ? std::vector<int>{2, 5} : std::vector<int>{2, 5, 7});
    c.cut ? FormObject->SetClipboardCut() : FormObject->SetClipboardCopy();
    EXPECT_TRUE(FormObject->ClipboardIsVector());
    EXPECT_EQ(CutOf(a, 1), c.cut ? (std::vector<int>{2, 5}) : std::vector<int>{});
    const std::string destBefore = Rvl(b, 2);
    const std::string sourceBefore = Rvl(a, 1);

    if (c.between == kAddToSource) E(a)->AddVector(E(a)->LayerAt(1), -1)->SetRect(99, 2, 5, 5);
    if (c.between == kOtherRun) kelm::SetClipInstanceToken(kelm::ClipInstanceToken() + 1);
    if (c.between == kCopyAgain) {
      Select(a, 1, {1});
      FormObject->SetClipboardCopy();
      EXPECT_EQ(CutOf(a, 1), std::vector<int>{});
    }
    if (c.between == kCloseSource) {
      Activate(b);
      a->changedOutsideUndo = false;
      a->ac->Data()->Undo()->changeCount = 0;
      qobject_cast<QMdiSubWindow*>(a->parentWidget())->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      a = nullptr;
    }
    Activate(b);
    E(b)->SetActive(2);
    const int destSteps = Steps(b);
    for (int i = 0; i < c.pastes; ++i) FormObject->PasteClipboard();
    EXPECT_EQ(Xs(b, 2), c.destXs);
    if (a != nullptr) {
      EXPECT_EQ(Xs(a, 1), c.sourceXs);
    }
    EXPECT_EQ(FormObject->ClipboardIsVector(), c.blockAfter);
    EXPECT_EQ(LastStep(b), c.destStep);
    if (std::string(c.destStep).empty()) {
      EXPECT_EQ(Steps(b), destSteps);
      EXPECT_EQ(Rvl(b, 2), destBefore);
    } else {
      // The pasted objects are selected, and nothing is marked cut any more.
      const int n = int(c.destXs.size());
      const int pasted = c.between == kCopyAgain ? 1 : c.cut ? 2 : 3;
      std::vector<int> last;
      for (int i = n - pasted; i < n; ++i) last.push_back(i);
      EXPECT_EQ(SelectedOf(b, 2), last);
      EXPECT_EQ(CutOf(b, 2), std::vector<int>{});
    }
    if (a != nullptr && !c.sameDoc) {
      EXPECT_EQ(LastStep(a), c.sourceStep);
      EXPECT_EQ(CutOf(a, 1), std::vector<int>{});
    }
    if (c.cut && c.between == kNothing) {
      // One undo in each document touched brings its layers back; redo does it again.
      const std::string destAfter = Rvl(b, 2), sourceAfter = Rvl(a, 1);
      Undo(b, false);
      if (!c.sameDoc) Undo(a, false);
      EXPECT_EQ(Rvl(b, 2), destBefore);
      EXPECT_EQ(Rvl(a, 1), sourceBefore);
      Undo(b, true);
      if (!c.sameDoc) Undo(a, true);
      EXPECT_EQ(Rvl(b, 2), destAfter);
      EXPECT_EQ(Rvl(a, 1), sourceAfter);
    }
    if (c.between == kOtherRun) kelm::SetClipInstanceToken(kelm::ClipInstanceToken() - 1);
    CloseAll();
  }
}

TEST_F(ObjectClipboard, CopyPasteUndoneComparesOnTheFile) {
  TMDIChild* a = Doc({4});
  TMDIChild* b = Doc({1});
  Activate(a);
  Select(a, 1, {0, 3});
  FormObject->SetClipboardCopy();
  Activate(b);
  const std::string before = Rvl(b, 1);
  FormObject->PasteClipboard();
  const std::string after = Rvl(b, 1);
  EXPECT_NE(after, before);
  EXPECT_EQ(Xs(b, 1), (std::vector<int>{10, 10, 13}));
  Undo(b, false);
  EXPECT_EQ(Rvl(b, 1), before);
  Undo(b, true);
  EXPECT_EQ(Rvl(b, 1), after);
  // The source document's history is untouched by a copy.
  EXPECT_EQ(Steps(a), 0);
}

TEST_F(ObjectClipboard, TheFramesEditCommandsReachTheObjects) {
  TMDIChild* a = Doc({3});
  TMDIChild* b = Doc({1});
  Activate(a);
  Select(a, 1, {0, 2});
  MainForm->DoCopy();
  EXPECT_TRUE(FormObject->ClipboardIsVector());
  Activate(b);
  E(b)->SetActive(1);
  MainForm->DoPaste();
  EXPECT_EQ(Xs(b, 1), (std::vector<int>{10, 10, 12}));
  EXPECT_EQ(LastStep(b), "Paste Vector");
  // A cut dims its objects until a copy of pixels replaces the clipboard.
  Activate(a);
  Select(a, 1, {1});
  MainForm->DoCut();
  EXPECT_EQ(CutOf(a, 1), std::vector<int>{1});
  E(a)->SetActive(0);
  MainForm->DoCopy();
  EXPECT_EQ(CutOf(a, 1), std::vector<int>{});
  EXPECT_FALSE(FormObject->ClipboardIsVector());
}

TEST_F(ObjectClipboard, StartClearsAnEarlierRunsBlockButKeepsOtherFormats) {
  kelm::TClipContents contents;
  contents.block[kelm::CLIP_TEXT] = kelm::TClipBytes{'a', 'b'};
  kelm::TClipboardHeader h;
  h.kind = kelm::kClipOwnObjectsCopied;
  h.length = 20;
  const uint8_t payload[20] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(kelm::ClipboardBackend().Replace(contents));
  ASSERT_TRUE(kelm::SetClipboardOwn(&h, payload, false));
  ASSERT_TRUE(FormObject->ClipboardIsVector());
  TFormObject form(nullptr);
  form.FormCreate(&form);
  EXPECT_FALSE(FormObject->ClipboardIsVector());
  std::string text;
  EXPECT_TRUE(kelm::GetClipboardText(&text));
  EXPECT_EQ(text, "ab");
}

TEST_F(ObjectClipboard, FullDestinationSkipsTheRestAfterTheStep) {
  TMDIChild* a = Doc({3});
  TMDIChild* b = Doc({1022});
  Activate(a);
  Select(a, 1, {0, 1, 2});
  FormObject->SetClipboardCopy();
  Activate(b);
  FormObject->PasteClipboard();
  EXPECT_EQ(Objects(b, 1).Num(), 1024);
  EXPECT_EQ(LastStep(b), "Paste Vector");
  EXPECT_EQ(SelectedOf(b, 1), (std::vector<int>{1022, 1023}));
}

TEST_F(ObjectClipboard, VectorLayerFileExportAndImport) {
  TMDIChild* a = Doc({3, 0});
  Activate(a);
  Objects(a, 1).Object(1)->prop.name = L"Panel \U0001F600";
  E(a)->SetActive(1);
  const QString path = xdg_->Root() + "/layer.rvl";
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kSaveFile);
    EXPECT_EQ(r.filter.toStdString(), "RVL (*.rvl)");
    EXPECT_TRUE(r.confirmOverwrite);
    r.fileName = path;
    return 1;
  });
  EXPECT_TRUE(FormObject->ExportRVL());
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(Steps(a), 0);

  E(a)->SetActive(2);
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kOpenFile);
    r.fileName = path;
    return 1;
  });
  FormObject->ObjectImportFileItemClick();
  EXPECT_EQ(Rvl(a, 2), Rvl(a, 1));
  EXPECT_EQ(Objects(a, 2).Object(1)->prop.name, L"Panel \U0001F600");
  EXPECT_EQ(Objects(a, 2).Object(0)->core, E(a));
  EXPECT_EQ(LastStep(a), "Vector (Import)");

  // Another reader finds the root "VL" with the canvas size and the three objects.
  VELMIO_REQUIRE_PACKAGE("python3", velmio::testing_deps::HaveFile("/usr/bin/python3"));
  QProcess py;
  py.start("/usr/bin/python3", {"-c",
                                "import sys, xml.etree.ElementTree as T\n"
                                "r = T.parse(sys.argv[1]).getroot()\n"
                                "print(r.tag, r.get('w'), r.get('h'), len(r.findall('S')))\n",
                                path});
  ASSERT_TRUE(py.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(), "VL 64 48 3");
}

TEST_F(ObjectClipboard, UnreadableFileEmptiesTheLayerAndSaysSo) {
  TMDIChild* a = Doc({0});
  Activate(a);
  E(a)->SetActive(1);
  const QString path = xdg_->Root() + "/broken.rvl";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<VL w=\"5\"><S");
  f.close();
  std::string text;
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    text = r.text.toStdString();
    return kelm::NDialog::RESULT_OK;
  });
  EXPECT_TRUE(FormObject->ImportRVL(path.toStdWString()));
  EXPECT_EQ(text, "Failed to open file\n" + path.toStdString());
  EXPECT_EQ(Objects(a, 1).Num(), 0);
  EXPECT_EQ(LastStep(a), "Vector (Import)");
}

}  // namespace
}  // namespace app_test
