// The layers window's custom presets (stored from a layer, kept in config.xml, added as layers),
// its property dialog editing one layer live as one undo step, the popup's selection items, and
// files dropped on it becoming layers.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QToolButton>
#include <QUrl>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/form_layer.h"
#include "app/form_layer_property.h"
#include "app/dialogs/homo_win.h"
#include "app/dialogs/distance_win.h"
#include "app/dialogs/prompt_wins.h"
#include "dizov/engine/engine.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo_data.h"
#include "kelm/base/config_file.h"
#include "kelm/base/sys.h"
#include "platform/key_table.h"
#include "tests/app/layer_command_fixture.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {
namespace {

// Exercises the layers window through its own entry points and reads the results back from the
// engine's layers and the undo list. A modal form runs inside the call that opens it, so its
// answer is queued beforehand and the checks follow once the call has returned. Stack builds the
// layers and then clears the undo list, which lets the step counts start at zero. Layers changed
// directly through the engine pointer are set-up; what is under test goes through FormLayer, its
// menus and its dialogs. Expected colours are written blue, green, red, alpha.
class LayerPropertyWin : public LayerCommandTest {
 protected:
  // Stores the active layer into the slot the dialog proposes, under name.
  void Store(const char* name, int* proposed = nullptr) {
    // Queued here, run inside the click below: the pointer to the caller's local is therefore
    // still valid when the script writes to it. The script leaves the combo box alone, so the slot
    // used is the one proposed.
    AnswerForm<TFormCustomLayer>([name, proposed](TFormCustomLayer* f) {
      if (proposed != nullptr) *proposed = f->ComboBox->currentIndex();
      f->EditName->setText(QString::fromUtf8(name));
    });
    FormLayer->LayerAddCustomCurrentItemClick();
  }
};

// Folds the enabled state into the text, so that a single comparison covers both for all eight
// items.
std::vector<std::string> PropertyCaptions(const std::array<QAction*, 8>& items) {
  std::vector<std::string> out;
  for (QAction* a : items) out.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
  return out;
}

// ---- Presets ----

TEST_F(LayerPropertyWin, PresetCaptionsInBothMenus) {
  FormLayer->LayerMenu->aboutToShow();
  EXPECT_EQ(PropertyCaptions(FormLayer->LayerAddCustomItems),
            (std::vector<std::string>{"Undefined0 (off)", "Undefined1 (off)", "Undefined2 (off)", "Undefined3 (off)",
                                      "Undefined4 (off)", "Undefined5 (off)", "Undefined6 (off)", "Undefined7 (off)"}));
  // A named slot gets a mnemonic counted from one, while the placeholder counts from zero: slot 3
  // changes from "Undefined3" to "&4 Ink" and becomes enabled.
  FormLayer->CustomLayers[3].name = L"Ink";
  // The two menus are brought up to date separately, one by the button's click and the other by
  // the layer menu's aboutToShow, so both are triggered before comparing.
  FormLayer->SpeedButtonAddCustom->click();
  FormLayer->LayerMenu->aboutToShow();
  const std::vector<std::string> expected = {"Undefined0 (off)", "Undefined1 (off)", "Undefined2 (off)", "&4 Ink",
                                             "Undefined4 (off)", "Undefined5 (off)", "Undefined6 (off)",
                                             "Undefined7 (off)"};
  EXPECT_EQ(PropertyCaptions(FormLayer->CustomItems), expected);
  EXPECT_EQ(PropertyCaptions(FormLayer->LayerAddCustomItems), expected);
}

TEST_F(LayerPropertyWin, StoredLayerComesBackAsANewLayer) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  l->SetMode(BLEND_MUL);
  l->SetAlpha(128);
  l->SetColor(TBpp32{1, 2, 3, 255});
  // No slot has the index -1, so the check for 0 also fails if the dialog never opened.
  int proposed = -1;
  Store("Shade", &proposed);
  EXPECT_EQ(proposed, 0);
  // Alpha 128 of 255 is 50.2 percent, shown as 50%. The form object outlives its modal run, so its
  // status text can still be read here.
  EXPECT_EQ(FormCustomLayer->StatusBar->text().toStdWString(), L"32bpp 50% [" + S(BLEND_MUL) + L"] ...");
  // The next store proposes the first slot still empty.
  Store("Other", &proposed);
  EXPECT_EQ(proposed, 1);
  FormLayer->AddCustomLayer(0);
  ASSERT_EQ(e_->LayerNum(), 3);
  const CDizovLayer* added = e_->ActiveLayer();
  EXPECT_TRUE(added->Is32Bpp());
  EXPECT_EQ(added->Mode(), BLEND_MUL);
  EXPECT_EQ(added->Alpha(), 128);
  EXPECT_EQ(added->Name(), L"Shade");
  // A 32-bit layer takes no layer colour.
  EXPECT_EQ(added->Color().Value(), 0xFF000000u);
  EXPECT_EQ(LastCaption(), "Layer Add");
  // Neither store counts as an undo step; only the added layer does.
  EXPECT_EQ(Steps(), 1);
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(e_->LayerNum(), 2);
}

// What a slot keeps of a layer, and what adding from it gives.
TEST_F(LayerPropertyWin, PresetKindsBlendsAndHalftones) {
  using namespace kelm;
  // The stored columns hold the preset's own codes: kind 0 for 1-bit, 1 for 8-bit, 2 for 32-bit
  // and 4 for a folder, while blend is an index of its own, with 0 for normal. The halftone is
  // kept only as on or off plus its line count, which is why its shape has a separate expected
  // value after adding.
  const struct {
    const char* what;
    TLayerType kind;
    TBlendMode mode;
    THalftoneType halftone;
    int storedKind, storedBlend;
    TLayerType addedKind;
    THalftoneType addedHalftone;
  } rows[] = {
      {"linear burn stores normal", LAYER_32BPP, TBlendMode(17), HALFTONE_NONE, 2, 0, LAYER_32BPP, HALFTONE_NONE},
      {"hard mix stores normal", LAYER_32BPP, TBlendMode(24), HALFTONE_NONE, 2, 0, LAYER_32BPP, HALFTONE_NONE},
      {"screen is index 5", LAYER_32BPP, BLEND_SCREEN, HALFTONE_NONE, 2, 5, LAYER_32BPP, HALFTONE_NONE},
      {"a 64-bit layer is stored as 1-bit", LAYER_64BPP, BLEND_NORMAL, HALFTONE_NONE, 0, 0, LAYER_1BPP, HALFTONE_NONE},
      {"a line halftone comes back as dots", LAYER_8BPP, BLEND_NORMAL, HALFTONE_XLINE, 1, 0, LAYER_8BPP,
       HALFTONE_CIRCLE},
      {"a folder", LAYER_FOLDER, BLEND_THROUGH, HALFTONE_NONE, 4, 6, LAYER_FOLDER, HALFTONE_NONE},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Rebuilt for every row, so the layer count starts at 2 and the added layer makes it 3.
    Stack({{LAYER_32BPP, -1}, {r.kind, -1}}, 1);
    // Without emptying the slots the second row's store would be proposed slot 1, and the checks
    // below would read the first row's preset in slot 0.
    FormLayer->CustomLayers = {};
    CDizovLayer* l = e_->LayerAt(1);
    l->SetMode(r.mode);
    if (r.halftone != HALFTONE_NONE) l->SetHalftone(r.halftone, 45, true);
    Store("P");
    const TFormLayer::TCustomLayerPreset& p = FormLayer->CustomLayers[0];
    EXPECT_EQ(p.kind, r.storedKind);
    EXPECT_EQ(p.blend, r.storedBlend);
    EXPECT_EQ(p.halftone, r.halftone != HALFTONE_NONE);
    FormLayer->AddCustomLayer(0);
    ASSERT_EQ(e_->LayerNum(), 3);
    EXPECT_EQ(e_->ActiveLayer()->Type(), r.addedKind);
    EXPECT_EQ(e_->ActiveLayer()->HalftoneType(), r.addedHalftone);
    if (r.addedHalftone != HALFTONE_NONE) {
      EXPECT_EQ(e_->ActiveLayer()->HalftoneLine(), 45);
    }
  }
}

TEST_F(LayerPropertyWin, PresetKeysInConfig) {
  kelm::CConfigFile config;
  // Numbers read from the file are narrowed to a byte: 300 - 256 = 44 for the alpha, 258 - 256 = 2
  // for the kind.
  kelm::ConfigSetNum(config, "LayerWindow", "CustomLayerAlpha3", 300);
  kelm::ConfigSetNum(config, "LayerWindow", "CustomLayerType3", 258);
  kelm::ConfigSetStrN(config, "LayerWindow", "CustomLayerName3", L"Tone");
  FormLayer->LoadCustomLayers(config);
  EXPECT_EQ(FormLayer->CustomLayers[3].alpha, 44);
  EXPECT_EQ(FormLayer->CustomLayers[3].kind, 2);
  EXPECT_EQ(FormLayer->CustomLayers[3].name, L"Tone");
  // The file has keys for red, green and blue only; a loaded colour is made opaque.
  EXPECT_EQ(FormLayer->CustomLayers[3].color.a, 255);
  // Only named slots are written, every key of them.
  FormLayer->CustomLayers[5].name = L"Ink & more";
  // Blue comes first, so the red key is expected to hold 10.
  FormLayer->CustomLayers[5].color = kelm::TBpp32{30, 20, 10, 255};
  kelm::CConfigFile out;
  FormLayer->SaveCustomLayers(out);
  const QString path = QDir::temp().filePath(QStringLiteral("presets.xml"));
  ASSERT_TRUE(out.Save(path.toStdWString()));
  std::string printed;
  if (!velmio::testing_python::RunPython(
          "import xml.etree.ElementTree as ET\n"
          "root = ET.parse('" + path.toStdString() + "').getroot()\n"
          "s = root.find('LayerWindow')\n"
          "print(' '.join(k.tag for k in s))\n"
          "print(s.find('CustomLayerName5').get('value'), s.find('CustomLayerColorR5').get('value'),"
          " s.find('CustomLayerAlpha3').get('value'))\n",
          &printed)) {
    return;
  }
  std::string keys;
  // Slot 3 was named by loading and slot 5 by hand. The keys are compared as one string, so their
  // order within a slot and the order of the slots count too.
  for (int slot : {3, 5}) {
    for (const char* k : {"Type", "Mode", "Alpha", "ColorR", "ColorG", "ColorB", "Draft", "HalftoneEnabled",
                          "HalftoneLine", "Mask", "Name"}) {
      keys += std::string(keys.empty() ? "" : " ") + "CustomLayer" + k + std::to_string(slot);
    }
  }
  // The last number is slot 3's alpha, written as the narrowed 44 and not as the 300 first read.
  EXPECT_EQ(printed, keys + "\nInk & more 10 44\n");
}

// ---- Property dialog ----

// Everything the dialog may change, field by field.
std::vector<long long> PropertyFields(const kelm::CDizovLayer* l) {
  // Everything is widened to one number type so that a single comparison covers the whole list and
  // a failure shows the position that differs. The name and the pixels are not in it; tests that
  // care about them check them separately. A property newly made editable in the dialog has to be
  // added here, or the cancel test will not notice it.
  const kelm::CDizovLayerProp& p = l->Prop();
  const kelm::CDizovLayerEffect::Property e = l->Effect().Prop();
  return {p.alpha,          p.mode,         p.lumi,      p.draft,     p.color.Value(), p.aa,
          p.halftoneType,   p.halftoneLine, e.type,      e.wcPixel,   e.wcAlpha,       e.wcIgnoreEdge,
          p.masking,        p.visible,      p.locked,    p.clipping};
}

TEST_F(LayerPropertyWin, CancelPutsEveryFieldBack) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}, {LAYER_32BPP, -1}}, 1);
  CDizovLayer* grey = e_->LayerAt(1);
  grey->SetName(L"Tone");
  grey->img8.PixelSet(4, 4, TBpp8{90});
  const std::vector<long long> before = PropertyFields(grey);
  AnswerForm<TFormLayerProperty>(
      [](TFormLayerProperty* f) {
        // Grey 64 has a density of (255 - 64) / 255 = 74.9 percent, and the label cuts the
        // fraction off.
        f->SetActiveColor(TBpp32{64, 64, 64, 255});
        EXPECT_EQ(f->LabelDensity->text().toStdString(), "[ 74 % ]");
        f->ComboBoxMode->setCurrentIndex(1);
        // Qt sends no activated signal for an index set from code, and no sliderReleased for a
        // value set from code, so the handlers are called directly here and after the slider.
        f->ComboBoxModeSelect();
        f->SliderAlpha->setValue(20);
        f->AlphaReleased();
        f->EditName->setText(QStringLiteral("Changed"));
      },
      shim::mrCancel);
  FormLayer->PopupProp(1);
  EXPECT_EQ(PropertyFields(grey), before);
  EXPECT_EQ(grey->Name(), L"Tone");
  EXPECT_EQ(grey->img8.PixelGet(4, 4).v, 90);
  // Live changes that are cancelled must leave no undo step behind, not even an empty one.
  EXPECT_EQ(Steps(), 0);

  // A 32-bit layer's watercolour edge, changed live and cancelled.
  e_->SetActive(2);
  CDizovLayer* colour = e_->LayerAt(2);
  colour->img32.PixelSet(8, 8, TBpp32{0, 0, 255, 255});
  colour->OnUpdate();
  const std::vector<long long> colourBefore = PropertyFields(colour);
  AnswerForm<TFormLayerProperty>(
      [](TFormLayerProperty* f) {
        EXPECT_TRUE(f->ComboBoxEffect->isEnabled());
        f->ComboBoxEffect->setCurrentIndex(1);
        f->ComboBoxEffectSelect();
        EXPECT_TRUE(f->SliderEffect->isEnabled());
      },
      shim::mrCancel);
  FormLayer->PopupProp(2);
  EXPECT_EQ(PropertyFields(colour), colourBefore);
  // The pixel is read as well, because the field list would not show an effect written into the
  // image.
  EXPECT_EQ(colour->img32.PixelGet(8, 8).Value(), (TBpp32{0, 0, 255, 255}.Value()));
  EXPECT_EQ(Steps(), 0);
}

TEST_F(LayerPropertyWin, OkRecordsOneStepWithTheNameAndHalftone) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  l->SetName(L"Tone");
  AnswerForm<TFormLayerProperty>([](TFormLayerProperty* f) {
    EXPECT_EQ(f->EditName->text().toStdString(), "Tone");
    EXPECT_TRUE(f->CheckBoxHalftone->isEnabled());
    EXPECT_FALSE(f->ComboBoxAA->isEnabled());
    f->EditName->setText(QStringLiteral("Dots"));
    f->SliderAlpha->setValue(100);
    f->CheckBoxHalftone->setChecked(true);
    f->ComboBoxHalftoneType->setCurrentIndex(1);
    // Typed into the box's edit field instead of picked from the list. No handler is called by
    // hand in this script, yet every value must be in the layer after OK.
    f->ComboBoxHalftoneLine->setEditText(QStringLiteral("50"));
  });
  FormLayer->PopupProp(1);
  // Name, alpha and halftone together make one step, so a single undo has to bring them all back.
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(LastCaption(), "Layer Property");
  EXPECT_EQ(l->Name(), L"Dots");
  EXPECT_EQ(l->Alpha(), 100);
  EXPECT_EQ(l->HalftoneType(), HALFTONE_XLINE);
  EXPECT_EQ(l->HalftoneLine(), 50);
  MainForm->ActionEditUndoExecute(nullptr);
  // The same pointer is read after the undo, which holds only while undoing a property step
  // restores the layer in place.
  EXPECT_EQ(l->Name(), L"Tone");
  EXPECT_EQ(l->Alpha(), 255);
}

// The effect belongs to 32-bit layers; the dialog leaves another layer's effect as it is.
TEST_F(LayerPropertyWin, OkKeepsTheEffectOfALayerItDoesNotApplyTo) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_64BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  l->Effect().SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
  l->Effect().SetWcPixel(7);
  AnswerForm<TFormLayerProperty>([](TFormLayerProperty* f) { EXPECT_FALSE(f->ComboBoxEffect->isEnabled()); });
  FormLayer->PopupProp(1);
  // OK records a step even though the script changed nothing.
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(l->Effect().Type(), CDizovLayerEffect::EFFECT_WC_EDGE);
  EXPECT_EQ(l->Effect().WcPixel(), 7);
}

TEST_F(LayerPropertyWin, DialogTextsAndWhenItOpens) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_1BPP, -1}}, 1);
  e_->LayerAt(1)->Prop().ofsx = 12;
  e_->LayerAt(1)->Prop().ofsy = -3;
  // The density is cut to a whole percent, and a colour whose channels differ, even by one as in
  // 64, 64, 65, gets an empty text.
  const struct {
    TBpp32 colour;
    const char* density;
  } greys[] = {{{64, 64, 64, 255}, "[ 74 % ]"}, {{0, 0, 0, 255}, "[ 100 % ]"}, {{255, 255, 255, 255}, "[ 0 % ]"},
               {{64, 64, 65, 255}, ""}};
  for (const auto& g : greys) EXPECT_EQ(TFormLayerProperty::DensityText(g.colour).toStdString(), g.density);
  AnswerForm<TFormLayerProperty>([](TFormLayerProperty* f) {
    EXPECT_EQ(f->StatusBar->text().toStdString(), "ofsx:12 ofsy:-3");
    EXPECT_TRUE(f->LabelColor->isEnabled());
  }, shim::mrCancel);
  FormLayer->OnProp();
  // No answer left in the queue proves that the dialog did open for the active layer and the
  // checks inside the script ran.
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
  // Ctrl or Alt held, or an index naming no layer: nothing opens.
  shim::Dialogs::ClearLog();
  for (Qt::Key key : {Qt::Key_Control, Qt::Key_Alt}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    velmio::KeyStateFilter::Note(&down);
    FormLayer->PopupProp(1);
    // The key must not stay down: the calls with a bad index below would then open nothing because
    // of the key and prove nothing about the index.
    velmio::KeyStateFilter::ClearAll();
  }
  FormLayer->PopupProp(-1);
  FormLayer->PopupProp(7);
  EXPECT_TRUE(shim::Dialogs::Log().empty());
}

// ---- Selection from the popup ----

TEST_F(LayerPropertyWin, PopupImportsTheLayerAsSelection) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 1);
  e_->LayerAt(1)->img32.PixelSet(5, 6, TBpp32{0, 0, 0, 255});
  e_->CurrentSelect()->mask.PixelSet(20, 20, TBpp8{255});
  // Adding is tried first, since the plain import replaces the mask and would wipe the pixel at
  // 20, 20 that adding has to keep.
  FormLayer->PopupSelectImportAdd->trigger();
  EXPECT_EQ(e_->CurrentSelect()->mask.PixelGet(5, 6).v, 255);
  EXPECT_EQ(e_->CurrentSelect()->mask.PixelGet(20, 20).v, 255);
  FormLayer->PopupSelectImport->trigger();
  EXPECT_EQ(e_->CurrentSelect()->mask.PixelGet(5, 6).v, 255);
  EXPECT_EQ(e_->CurrentSelect()->mask.PixelGet(20, 20).v, 0);
}

// ---- Files ----

void PropertyDrop(QWidget* target, const std::vector<QString>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& p : paths) urls.push_back(QUrl::fromLocalFile(p));
  data.setUrls(urls);
  // The drag has to enter and be accepted before the drop, as Qt does it. Both events only point
  // to the mime data, which is valid here because sendEvent returns after delivery.
  QDragEnterEvent enter(QPoint(20, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

TEST_F(LayerPropertyWin, DroppedFilesBecomeLayersInOrder) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}}, 0);
  // A long folder name outside Latin-1: the whole path must reach the reader.
  const QString top = QDir::temp().filePath(QString(60, QChar(0x30EC)) + QStringLiteral("層"));
  QString folder = top;
  // The folders alone give 61 + 4 x 61 = 305 characters, above the 259 asserted below wherever the
  // temporary folder lies. Each name takes at most 183 bytes in UTF-8, within the 255 that common
  // file systems allow.
  for (ushort c : {0x5C64, 0x56F3, 0x7D75, 0x753B}) folder += QStringLiteral("/") + QString(60, QChar(c));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_GT(folder.size(), 259);
  // A packed document of two layers, its extension in capitals.
  const QString packed = folder + QStringLiteral("/two.VLP");
  {
    std::unique_ptr<CDizovEngine> doc(AM()->CreateCore());
    doc->Initialize(64, 48);
    engine_test::BuildStack(*doc, {{LAYER_32BPP, -1}, {LAYER_8BPP, -1}});
    CVLISaveInfo info;
    ASSERT_TRUE(CDizovFileVLP::Save(doc.get(), packed.toStdWString(), &info)) << info.error;
  }
  const QString png = folder + QStringLiteral("/grey.png");
  std::string out;
  if (!velmio::testing_python::RunPython("from PIL import Image\nImage.new('RGB', (20, 10), (200, 30, 40)).save('" +
                                             png.toStdString() + "')\n",
                                         &out)) {
    return;
  }
  const QString broken = folder + QStringLiteral("/broken.png");
  std::ofstream(broken.toStdString()) << "not a picture";
  PropertyDrop(FormLayer, {packed, png, broken});
  // One layer to begin with, two from the packed document, one from the picture and none from the
  // broken file.
  ASSERT_EQ(e_->LayerNum(), 4);
  // The packed document's two layers share a step, the picture has its own, and the unreadable
  // file records nothing.
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(e_->LayerAt(3)->Type(), LAYER_32BPP);
  EXPECT_EQ(e_->LayerAt(3)->img32.PixelGet(0, 0).Value(), (TBpp32{40, 30, 200, 255}.Value()));
  EXPECT_EQ(LastCaption(), "Add 32bpp Image");
  // Undoing the picture uncovers the packed document's step, which shows that the files were taken
  // in the order given.
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(LastCaption(), "Import Layers");
  QDir(top).removeRecursively();
}

TEST_F(LayerPropertyWin, PackedDocumentRefusedWhereItCannotGo) {
  using namespace kelm;
  // The active layer 1 refers to index 2, the folder above it, where the other entries have -1;
  // this is the position that is refused.
  Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, 2}, {LAYER_FOLDER, -1}}, 1);
  shim::Dialogs::PushResult(NDialog::RESULT_OK);
  // The file does not exist, yet the message is about the position, so the position is checked
  // before the file is opened.
  FormLayer->AddLayerFile(L"/nowhere/x.vlp");
  ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdWString(), L"Cannot add to this layer position");
  EXPECT_EQ(Steps(), 0);
  // Nothing happens without a document, also for a drop.
  CloseAll();
  PropertyDrop(FormLayer, {QStringLiteral("/nowhere/y.png")});
  FormLayer->AddLayerFile(L"/nowhere/x.vlp");
  // Still the one message from before: neither the drop nor the direct call asked or reported
  // anything.
  EXPECT_EQ(shim::Dialogs::Log().size(), 1u);
}

}  // namespace
}  // namespace app_test
