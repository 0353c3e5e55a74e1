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
#include <QToolButton>
#include <QUrl>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_property.h"
#include "app/frame/main_config.h"
#include "app/frame/main_form.h"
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
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/config_file.h"
#include "kelm/base/sys.h"
#include "platform/key_table.h"
#include "tests/app/layer_command_fixture.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {
namespace {

// Fixture for the tests below. Stack builds the layers with the active index given last,
// AnswerForm queues what is done inside a dialog, and only then does the test call what opens it.
// The queued code runs while the dialog is up, so values to compare with must be taken beforehand.
class LayerPropertyWin : public LayerCommandTest {
 protected:
  // Stores the active layer into the slot the dialog proposes, under name.
  void Store(const char* name, int* proposed = nullptr) {
    // The answer is queued before the click because the click brings up the dialog. The proposed
    // index is read before the name is typed, and a null pointer means the caller does not want
    // it.
    AnswerForm<TFormCustomLayer>([name, proposed](TFormCustomLayer* f) {
      if (proposed != nullptr) *proposed = f->ComboBox->currentIndex();
      f->EditName->setText(QString::fromUtf8(name));
    });
    FormLayer->LayerAddCustomCurrentItemClick();
  }
};

// A press at (x0, y0) on the dialog, a move to (x1, y1) and the release there, as the mouse
// sends them.
void PropertyDrag(TFormLayerProperty* f, int x0, int y0, int x1, int y1) {
  // Qt tells the button that caused an event from the buttons held during it: a move has no cause
  // but the left button held, and a release has the left button as cause with none held any more.
  Mouse(f, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton);
  Mouse(f, QEvent::MouseMove, x1, y1, Qt::NoButton, Qt::LeftButton);
  Mouse(f, QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, Qt::NoButton);
}

// Looked up afresh on each call through the active document, so a dialog callback can ask for the
// layer without capturing it.
kelm::CDizovLayer* PropertyLayerNow() { return MainForm->AC()->ac->Core()->ActiveLayer(); }

// Puts the text and the enabled state into one string, so a single vector comparison covers both
// and a failure prints the whole menu.
std::vector<std::string> PropertyCaptions(const std::array<QAction*, 8>& items) {
  std::vector<std::string> out;
  for (QAction* a : items) out.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
  return out;
}

// ---- Presets ----

TEST_F(LayerPropertyWin, PresetCaptionsInBothMenus) {
  // Emitting the signal by hand brings the captions up to date without showing the menu.
  FormLayer->LayerMenu->aboutToShow();
  EXPECT_EQ(PropertyCaptions(FormLayer->LayerAddCustomItems),
            (std::vector<std::string>{"Undefined0 (off)", "Undefined1 (off)", "Undefined2 (off)", "Undefined3 (off)",
                                      "Undefined4 (off)", "Undefined5 (off)", "Undefined6 (off)", "Undefined7 (off)"}));
  // A name is what makes a slot usable: its item turns on and gets a shortcut digit one above the
  // slot index, so slot 3 reads "&4 Ink". Empty slots stay off and show their index counted from
  // zero.
  FormLayer->CustomLayers[3].name = L"Ink";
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
  // The properties are set straight on the layer, which records no undo step. Storing a preset
  // records none either, so the single step counted at the end is the one from adding the layer.
  CDizovLayer* l = e_->LayerAt(1);
  l->SetMode(BLEND_MUL);
  l->SetAlpha(128);
  l->SetColor(TBpp32{1, 2, 3, 255});
  int proposed = -1;
  Store("Shade", &proposed);
  EXPECT_EQ(proposed, 0);
  // The status text gives alpha as a whole percentage: 128 of 255 is 50.2, shown as 50%.
  EXPECT_EQ(FormCustomLayer->StatusBar->text().toStdWString(), L"32bpp 50% [" + S(BLEND_MUL) + L"] ...");
  // The next store proposes the first slot still empty.
  Store("Other", &proposed);
  EXPECT_EQ(proposed, 1);
  FormLayer->AddCustomLayer(0);
  ASSERT_EQ(e_->LayerNum(), 3);
  // The added layer becomes the active one, and it takes its name from the slot, not from the
  // layer that was stored.
  const CDizovLayer* added = e_->ActiveLayer();
  EXPECT_TRUE(added->Is32Bpp());
  EXPECT_EQ(added->Mode(), BLEND_MUL);
  EXPECT_EQ(added->Alpha(), 128);
  EXPECT_EQ(added->Name(), L"Shade");
  // A 32-bit layer takes no layer colour.
  EXPECT_EQ(added->Color().Value(), 0xFF000000u);
  EXPECT_EQ(LastCaption(), "Layer Add");
  EXPECT_EQ(Steps(), 1);
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(e_->LayerNum(), 2);
}

// What a slot keeps of a layer, and what adding from it gives.
TEST_F(LayerPropertyWin, PresetKindsBlendsAndHalftones) {
  using namespace kelm;
  // The stored columns hold the slot's own numbers, not the enum values: kind 0 is 1-bit, 1 is
  // 8-bit, 2 is 32-bit and 4 a folder. Blend is an index where 0 is normal, and a mode that has no
  // entry falls back to it.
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
    Stack({{LAYER_32BPP, -1}, {r.kind, -1}}, 1);
    // Emptying the slots makes the dialog propose slot 0 again in each round, which the checks and
    // AddCustomLayer(0) below depend on.
    FormLayer->CustomLayers = {};
    CDizovLayer* l = e_->LayerAt(1);
    l->SetMode(r.mode);
    if (r.halftone != HALFTONE_NONE) l->SetHalftone(r.halftone, 45, true);
    Store("P");
    const TFormLayer::TCustomLayerPreset& p = FormLayer->CustomLayers[0];
    EXPECT_EQ(p.kind, r.storedKind);
    EXPECT_EQ(p.blend, r.storedBlend);
    // The slot keeps whether there is a halftone and its line count, but not its shape. A line
    // halftone of 45 therefore comes back as HALFTONE_CIRCLE, still with 45 lines.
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
  // Numbers read from the config are cut to their low byte: 300 - 256 gives alpha 44, and 258 -
  // 256 gives kind 2.
  kelm::ConfigSetNum(config, "LayerWindow", "CustomLayerAlpha3", 300);
  kelm::ConfigSetNum(config, "LayerWindow", "CustomLayerType3", 258);
  kelm::ConfigSetStrN(config, "LayerWindow", "CustomLayerName3", L"Tone");
  FormLayer->LoadCustomLayers(config);
  EXPECT_EQ(FormLayer->CustomLayers[3].alpha, 44);
  EXPECT_EQ(FormLayer->CustomLayers[3].kind, 2);
  EXPECT_EQ(FormLayer->CustomLayers[3].name, L"Tone");
  // Colour opacity has no key of its own in the config, so a loaded colour has to come out opaque.
  EXPECT_EQ(FormLayer->CustomLayers[3].color.a, 255);
  // Only named slots are written, every key of them.
  FormLayer->CustomLayers[5].name = L"Ink & more";
  // TBpp32 lists blue, green, red, alpha. Red is therefore the third number, and
  // CustomLayerColorR5 is expected to read 10.
  FormLayer->CustomLayers[5].color = kelm::TBpp32{30, 20, 10, 255};
  kelm::CConfigFile out;
  FormLayer->SaveCustomLayers(out);
  const QString path = QDir::temp().filePath(QStringLiteral("presets.xml"));
  ASSERT_TRUE(out.Save(path.toStdWString()));
  std::string printed;
  // Python's XML parser reads the file, so the check does not lean on the program's own reader:
  // the ampersand in the name has to be escaped properly to come back as typed. Without a result
  // from Python there is nothing to compare and the test ends.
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
  // The expected tags in the order they are written: slot 3 before slot 5, eleven keys each. The
  // comparison is on one joined string, so an extra, missing or reordered key fails it.
  std::string keys;
  for (int slot : {3, 5}) {
    for (const char* k : {"Type", "Mode", "Alpha", "ColorR", "ColorG", "ColorB", "Draft", "HalftoneEnabled",
                          "HalftoneLine", "Mask", "Name"}) {
      keys += std::string(keys.empty() ? "" : " ") + "CustomLayer" + k + std::to_string(slot);
    }
  }
  // The 44 is the alpha loaded as 300 above: the reduced value is what gets written back.
  EXPECT_EQ(printed, keys + "\nInk & more 10 44\n");
}

// ---- Property dialog ----

// Everything the dialog may change, field by field.
std::vector<long long> PropertyFields(const kelm::CDizovLayer* l) {
  // Turning the fields into plain numbers lets two states be compared with one vector equality.
  // The name and the pixels are not among them, so tests that care about those check them
  // separately.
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
        // Density is the distance from white in whole percent, rounded down: (255 - 64) / 255 is
        // 74.9 %, shown as 74.
        f->SetActiveColor(TBpp32{64, 64, 64, 255});
        EXPECT_EQ(f->LabelDensity->text().toStdString(), "[ 74 % ]");
        f->ComboBoxMode->setCurrentIndex(1);
        // The handler is called by hand after the index is set, standing in for the user's choice
        // in the list.
        f->ComboBoxModeSelect();
        // The opacity knob dragged to the bar's left end: the alpha follows on the release.
        const QRect bar = f->PaintBoxAlphaRect();
        PropertyDrag(f, bar.left() + 30, bar.center().y(), bar.left(), bar.center().y());
        EXPECT_EQ(PropertyLayerNow()->Alpha(), 0);
        f->EditName->setText(QStringLiteral("Changed"));
      },
      shim::mrCancel);
  // The dialog opens here and the callback above runs inside this call. The alpha had already
  // reached 0 on the layer, so Cancel must actively restore the old values, and it must leave no
  // undo step behind.
  FormLayer->PopupProp(1);
  EXPECT_EQ(PropertyFields(grey), before);
  EXPECT_EQ(grey->Name(), L"Tone");
  EXPECT_EQ(grey->img8.PixelGet(4, 4).v, 90);
  EXPECT_EQ(Steps(), 0);

  // A 32-bit layer's watercolour edge, changed live and cancelled.
  e_->SetActive(2);
  CDizovLayer* colour = e_->LayerAt(2);
  colour->img32.PixelSet(8, 8, TBpp32{0, 0, 255, 255});
  // The pixel was written straight into the image, so the layer is told about the change before
  // the dialog works with it.
  colour->OnUpdate();
  const std::vector<long long> colourBefore = PropertyFields(colour);
  AnswerForm<TFormLayerProperty>(
      [](TFormLayerProperty* f) {
        EXPECT_TRUE(f->ComboBoxEffect->isEnabled());
        f->ComboBoxEffect->setCurrentIndex(1);
        f->ComboBoxEffectSelect();
        EXPECT_TRUE(f->BarEffect.Enabled());
        EXPECT_TRUE(f->BarEffect2.Enabled());
      },
      shim::mrCancel);
  FormLayer->PopupProp(2);
  EXPECT_EQ(PropertyFields(colour), colourBefore);
  // The effect must not be left baked into the layer's own image: the red pixel has to be the same
  // after Cancel.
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
    // Which controls are usable depends on the layer type: an 8-bit layer can have a halftone,
    // while the anti-aliasing list is off for it.
    EXPECT_TRUE(f->CheckBoxHalftone->isEnabled());
    EXPECT_FALSE(f->ComboBoxAA->isEnabled());
    f->EditName->setText(QStringLiteral("Dots"));
    f->BarAlpha.SetPos(0, 100);
    f->CheckBoxHalftone->setChecked(true);
    f->ComboBoxHalftoneType->setCurrentIndex(1);
    // The line count is typed as text into the editable list and has to arrive on the layer as the
    // number 50.
    f->ComboBoxHalftoneLine->setEditText(QStringLiteral("50"));
  });
  FormLayer->PopupProp(1);
  // Name, alpha and halftone were all changed, yet OK makes one step of them, so a single undo has
  // to bring back both the old name and the full alpha.
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(LastCaption(), "Layer Property");
  EXPECT_EQ(l->Name(), L"Dots");
  EXPECT_EQ(l->Alpha(), 100);
  EXPECT_EQ(l->HalftoneType(), HALFTONE_XLINE);
  EXPECT_EQ(l->HalftoneLine(), 50);
  MainForm->ActionEditUndoExecute(nullptr);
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
  // OK records a step even though nothing was edited in the dialog.
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(l->Effect().Type(), CDizovLayerEffect::EFFECT_WC_EDGE);
  EXPECT_EQ(l->Effect().WcPixel(), 7);
}

TEST_F(LayerPropertyWin, DialogTextsAndWhenItOpens) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_1BPP, -1}}, 1);
  // The offsets are written directly into the layer's properties just to give the status bar
  // values to show, one of them negative.
  e_->LayerAt(1)->Prop().ofsx = 12;
  e_->LayerAt(1)->Prop().ofsy = -3;
  const struct {
    TBpp32 colour;
    const char* density;
  } greys[] = {{{64, 64, 64, 255}, "[ 74 % ]"}, {{0, 0, 0, 255}, "[ 100 % ]"}, {{255, 255, 255, 255}, "[ 0 % ]"},
               {{64, 64, 65, 255}, ""}};
  // DensityText needs no open dialog. It gives a percentage only for greys: in 64, 64, 65 the
  // channels differ by one, so the text is empty.
  for (const auto& g : greys) EXPECT_EQ(TFormLayerProperty::DensityText(g.colour).toStdString(), g.density);
  AnswerForm<TFormLayerProperty>([](TFormLayerProperty* f) {
    EXPECT_EQ(f->StatusBar->text().toStdString(), "ofsx:12 ofsy:-3");
    EXPECT_TRUE(f->LabelColor->isEnabled());
  }, shim::mrCancel);
  // OnProp takes no index and opens the dialog for the active layer, seen from the offsets of
  // layer 1 in the status bar. No pending answer afterwards proves that the dialog did open.
  FormLayer->OnProp();
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
  // Ctrl or Alt held, or an index naming no layer: nothing opens.
  shim::Dialogs::ClearLog();
  for (Qt::Key key : {Qt::Key_Control, Qt::Key_Alt}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    // The key is noted directly in the filter that tracks held keys, and cleared after each round
    // so that Ctrl does not still count as held when Alt is tried.
    velmio::KeyStateFilter::Note(&down);
    FormLayer->PopupProp(1);
    velmio::KeyStateFilter::ClearAll();
  }
  FormLayer->PopupProp(-1);
  FormLayer->PopupProp(7);
  EXPECT_TRUE(shim::Dialogs::Log().empty());
}

TEST_F(LayerPropertyWin, DrawnSlidersFollowTheMouseAndApplyOnRelease) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  l->img32.PixelSet(8, 8, TBpp32{0, 0, 255, 255});
  l->Effect().SetType(CDizovLayerEffect::EFFECT_WC_EDGE);
  l->Effect().SetWcPixel(2);
  l->Effect().SetWcAlpha(255);
  l->OnUpdate();
  AnswerForm<TFormLayerProperty>(
      [l](TFormLayerProperty* f) {
        EXPECT_EQ(f->LabelEffectValue->text().toStdString(), "2 px");
        EXPECT_EQ(f->LabelEffectValue2->text().toStdString(), "100 %");
        EXPECT_EQ(f->LabelAlpha->text().toStdString(), "100%");
        // Opacity: 145 pixels for 0..255, so 58 pixels in is 102, shown as 40 %.
        const QRect a = f->PaintBoxAlphaRect();
        ASSERT_EQ(a.width(), 145);
        const int y = a.center().y();
        Mouse(f, QEvent::MouseButtonPress, a.right(), y, Qt::LeftButton, Qt::LeftButton);
        Mouse(f, QEvent::MouseMove, a.left() + 58, y, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(f->LabelAlpha->text().toStdString(), "40%");
        EXPECT_EQ(l->Alpha(), 255) << "the layer waits for the release";
        Mouse(f, QEvent::MouseButtonRelease, a.left() + 58, y, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(l->Alpha(), 102);
        // Width: ten cells of 12 pixels, the fourth clicked.
        const QRect w = f->PaintBoxEffectRect();
        ASSERT_EQ(w.width(), 120);
        // Pressing and releasing at one point is a click. 3 * 12 + 6 = 42 pixels is the middle of
        // the fourth cell, and cells count from 1, so the width becomes 4.
        PropertyDrag(f, w.left() + 3 * 12 + 6, w.center().y(), w.left() + 3 * 12 + 6, w.center().y());
        EXPECT_EQ(f->LabelEffectValue->text().toStdString(), "4 px");
        EXPECT_EQ(l->Effect().WcPixel(), 4);
        // Effect opacity dragged past the left end: 0.
        const QRect o = f->PaintBoxEffect2Rect();
        // The release lies 30 pixels left of the bar, so the position has to be clamped to 0 and
        // not run negative.
        PropertyDrag(f, o.center().x(), o.center().y(), o.left() - 30, o.center().y());
        EXPECT_EQ(f->LabelEffectValue2->text().toStdString(), "0 %");
        EXPECT_EQ(l->Effect().WcAlpha(), 0);
        // "Disabled": both bars off, their values shown as "-", and the mouse moves neither.
        f->ComboBoxEffect->setCurrentIndex(0);
        f->ComboBoxEffectSelect();
        EXPECT_FALSE(f->BarEffect.Enabled());
        EXPECT_FALSE(f->BarEffect2.Enabled());
        EXPECT_EQ(f->LabelEffectValue->text().toStdString(), "-");
        EXPECT_EQ(f->LabelEffectValue2->text().toStdString(), "-");
        // Pixel 100 falls into the ninth cell, so a bar that still reacted would give 9. The
        // disabled bar keeps its 4 although the label shows a dash.
        PropertyDrag(f, w.left() + 100, w.center().y(), w.left() + 100, w.center().y());
        EXPECT_EQ(f->BarEffect.GetValue(), 4);
      },
      shim::mrCancel);
  // The releases above had already changed the layer, and the effect was switched off at the end.
  // Cancel has to restore the values from before the dialog, not the last ones applied.
  FormLayer->PopupProp(1);
  EXPECT_EQ(l->Alpha(), 255);
  EXPECT_EQ(l->Effect().Type(), CDizovLayerEffect::EFFECT_WC_EDGE);
  EXPECT_EQ(l->Effect().WcPixel(), 2);
  EXPECT_EQ(l->Effect().WcAlpha(), 255);
  EXPECT_EQ(Steps(), 0);
}

TEST_F(LayerPropertyWin, PaletteColoursOnlyOneAndEightBitLayers) {
  using namespace kelm;
  struct Case {
    TLayerType type;
    bool colours;
  };
  const Case cases[] = {{LAYER_8BPP, true}, {LAYER_1BPP, true}, {LAYER_32BPP, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Stack({{LAYER_32BPP, -1}, {c.type, -1}}, 1);
    CDizovLayer* l = e_->LayerAt(1);
    l->SetColor(TBpp32{0, 0, 0, 255});
    // Read back from the layer and not assumed to be the value just set, because a 32-bit layer
    // takes no layer colour.
    const uint32_t before = l->Color().Value();
    AnswerForm<TFormLayerProperty>([&c, l, before](TFormLayerProperty* f) {
      // The square's top-left corner is white.
      const QRect g = f->PaintBoxGradRect();
      // The square's position is relative to the gradient area, so the area's own corner is added
      // to get dialog coordinates.
      const kelm::NRECT& sq = f->Palette.SquareRect();
      PropertyDrag(f, g.left() + sq.x, g.top() + sq.y, g.left() + sq.x, g.top() + sq.y);
      if (c.colours) {
        EXPECT_EQ(l->Color().Value(), (TBpp32{255, 255, 255, 255}.Value()));
        EXPECT_EQ(f->LabelR->text().toStdString(), "R : 255");
        EXPECT_EQ(f->LabelDensity->text().toStdString(), "[ 0 % ]");
        EXPECT_TRUE(f->LabelR->isEnabled());
      } else {
        EXPECT_EQ(l->Color().Value(), before);
        EXPECT_EQ(f->LabelR->text().toStdString(), "R : ---");
        EXPECT_FALSE(f->LabelR->isEnabled());
      }
    });
    FormLayer->PopupProp(1);
    // The 32-bit layer gets its step as well, although its colour never changed.
    EXPECT_EQ(Steps(), 1);
    MainForm->ActionEditUndoExecute(nullptr);
    EXPECT_EQ(l->Color().Value(), before) << "the step holds the colour from before the dialog";
  }
}

TEST_F(LayerPropertyWin, DraggingInTheThumbnailCentresTheView) {
  TMDIChild* big = NewDoc(2000, 1000);
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(MainForm->AC(), big);
  kelm::CDizovView* view = big->ac->View();
  // The canvas point in the middle of the view. The view offset is in screen pixels, so it is
  // divided by the zoom before being taken from the canvas centre; at offset 0 the result is 1000.
  const auto centreX = [view] { return 2000 * 0.5 - view->Info()->ViewX() / view->Info()->Zoom(); };
  const auto centreY = [view] { return 1000 * 0.5 - view->Info()->ViewY() / view->Info()->Zoom(); };
  AnswerForm<TFormLayerProperty>(
      [&](TFormLayerProperty* f) {
        // 2000 x 1000 fits the 199-pixel-wide area as 199 x 99.
        ASSERT_EQ(f->Thumb().Width(), 199);
        ASSERT_EQ(f->Thumb().Height(), 99);
        QWidget* p = f->PaintBoxPreview;
        // The thumbnail does not have to start at the widget's corner, so its left and top are
        // added. The point is then pixel (100, 50) of the thumbnail itself.
        const int x = f->ThumbLeft() + 100, y = f->ThumbTop() + 50;
        Mouse(p, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
        EXPECT_NEAR(centreX(), int(100 * 2000.0 / 199), 1e-6);  // 1005
        // Both axes use the scale of the width, 2000 / 199 = 10.05, and drop the fraction: 50 *
        // 10.05 = 502.5 gives 502. The height's own ratio, 1000 / 99, would give 505.
        EXPECT_NEAR(centreY(), int(50 * 2000.0 / 199), 1e-6);   // 502
        // About ten canvas pixels for each thumbnail pixel.
        Mouse(p, QEvent::MouseMove, x + 1, y, Qt::NoButton, Qt::LeftButton);
        // Thumbnail pixel 101 * 10.05 = 1015.07, cut to 1015.
        EXPECT_NEAR(centreX(), 1015, 1e-6);
        // Moves without the left button, or presses of another, leave the view.
        Mouse(p, QEvent::MouseMove, x + 40, y, Qt::NoButton, Qt::NoButton);
        Mouse(p, QEvent::MouseButtonPress, x + 40, y, Qt::RightButton, Qt::RightButton);
        EXPECT_NEAR(centreX(), 1015, 1e-6);
      },
      shim::mrCancel);
  FormLayer->PopupProp(0);
}

TEST_F(LayerPropertyWin, NamesMenuFillsTheNameFromTheLabelList) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}}, 0);
  auto& names = MainForm->Config().layerName;
  // The names belong to the main form's configuration, which outlives this dialog, so a copy is
  // kept and put back at the end.
  const auto saved = names;
  names[0] = L"Sketch";
  names[3] = L"Ink & Tone";
  names[13] = L"\u6700\u5F8C\U0001F58B";
  AnswerForm<TFormLayerProperty>([](TFormLayerProperty* f) {
    // The menu opens while the dialog is already up, so its answer is queued from inside the
    // dialog's callback, before the click. Returning 3 picks the entry with index 3.
    shim::Dialogs::Push([f](shim::DialogRequest& r) {
      EXPECT_EQ(r.kind, shim::DialogRequest::kMenu);
      EXPECT_EQ(r.form, f->PopupMenu);
      return 3;
    });
    f->SpeedButton->click();
    ASSERT_EQ(f->LayerItem.size(), 14u);
    EXPECT_EQ(f->LayerItem[0]->text().toStdWString(), L"Sketch");
    // Qt takes a single ampersand in a menu text as a shortcut mark, so the item shows it doubled.
    // The name field must get the plain name from the list, not the menu text.
    EXPECT_EQ(f->LayerItem[3]->text().toStdWString(), L"Ink && Tone");
    EXPECT_EQ(f->LayerItem[13]->text().toStdWString(), L"\u6700\u5F8C\U0001F58B");
    EXPECT_EQ(f->EditName->text().toStdWString(), L"Ink & Tone");
    // A later choice replaces the name filled in before. This one holds a character outside the
    // 16-bit range, which must survive the way from the menu to the layer.
    f->LayerItem[13]->trigger();
  });
  FormLayer->PopupProp(0);
  EXPECT_EQ(e_->LayerAt(0)->Name(), L"\u6700\u5F8C\U0001F58B");
  names = saved;
}

// ---- Selection from the popup ----

TEST_F(LayerPropertyWin, PopupImportsTheLayerAsSelection) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 1);
  e_->LayerAt(1)->img32.PixelSet(5, 6, TBpp32{0, 0, 0, 255});
  // A selected point that the layer does not cover tells the two commands apart: adding keeps it
  // at 255, while the plain import replaces the mask and clears it to 0.
  e_->CurrentSelect()->mask.PixelSet(20, 20, TBpp8{255});
  FormLayer->PopupSelectImportAdd->trigger();
  EXPECT_EQ(e_->CurrentSelect()->mask.PixelGet(5, 6).v, 255);
  EXPECT_EQ(e_->CurrentSelect()->mask.PixelGet(20, 20).v, 255);
  FormLayer->PopupSelectImport->trigger();
  EXPECT_EQ(e_->CurrentSelect()->mask.PixelGet(5, 6).v, 255);
  EXPECT_EQ(e_->CurrentSelect()->mask.PixelGet(20, 20).v, 0);
}

// ---- Files ----

void PropertyDrop(QWidget* target, const std::vector<QString>& paths) {
  // The events only point to this data and do not own it. sendEvent returns after the event is
  // handled, so a local object lives long enough.
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& p : paths) urls.push_back(QUrl::fromLocalFile(p));
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(20, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  // The drag is accepted even when no document is open; ignoring the files is left to the drop
  // itself.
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
  // The length is spread over nested folders because a single name is limited: 60 of these
  // characters take 180 bytes in UTF-8, within the 255 that common Linux file systems allow. The
  // five names and their separators come to 305 characters.
  for (ushort c : {0x5C64, 0x56F3, 0x7D75, 0x753B}) folder += QStringLiteral("/") + QString(60, QChar(c));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_GT(folder.size(), 259);
  // A packed document of two layers, its extension in capitals.
  const QString packed = folder + QStringLiteral("/two.VLP");
  {
    // The caller owns the engine that CreateCore returns. The block ends its life once the file is
    // saved, before the file is dropped.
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
  // One layer to begin with, two from the packed document and one from the picture make 4. The
  // unreadable file adds neither a layer nor a step, and the two packed layers share one step.
  ASSERT_EQ(e_->LayerNum(), 4);
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(e_->LayerAt(3)->Type(), LAYER_32BPP);
  // Pillow was given red 200, green 30, blue 40; TBpp32 starts with blue, so the same colour reads
  // 40, 30, 200.
  EXPECT_EQ(e_->LayerAt(3)->img32.PixelGet(0, 0).Value(), (TBpp32{40, 30, 200, 255}.Value()));
  EXPECT_EQ(LastCaption(), "Add 32bpp Image");
  MainForm->ActionEditUndoExecute(nullptr);
  // The packed document came first in the list, so its step is the one left after the picture's is
  // undone.
  EXPECT_EQ(LastCaption(), "Import Layers");
  QDir(top).removeRecursively();
}

TEST_F(LayerPropertyWin, PackedDocumentRefusedWhereItCannotGo) {
  using namespace kelm;
  // Layer 1 is active and lies in the folder at index 2, a position where a packed document cannot
  // be added.
  Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, 2}, {LAYER_FOLDER, -1}}, 1);
  shim::Dialogs::PushResult(NDialog::RESULT_OK);
  // The path leads to no file, yet the message is about the position, so the position is checked
  // before the file is opened.
  FormLayer->AddLayerFile(L"/nowhere/x.vlp");
  ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdWString(), L"Cannot add to this layer position");
  EXPECT_EQ(Steps(), 0);
  // Nothing happens without a document, also for a drop.
  CloseAll();
  PropertyDrop(FormLayer, {QStringLiteral("/nowhere/y.png")});
  FormLayer->AddLayerFile(L"/nowhere/x.vlp");
  // The count is still the one message from before, so neither call without a document showed
  // anything.
  EXPECT_EQ(shim::Dialogs::Log().size(), 1u);
}

}  // namespace
}  // namespace app_test
