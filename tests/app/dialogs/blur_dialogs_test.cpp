// The dialogs that blur the active layer with their own kernels: a scripted OK equals the kernel
// run on a copy of the layer's pixels (with the selection's mask), as one undo step under the
// dialog's caption, on the depths the dialog handles and on no other; Cancel changes nothing.
// Then each dialog's own controls: the motion blur's direction pad and settled canvas preview.
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/filter_lens_win.h"
#include "app/dialogs/filter_motion_win.h"
#include "app/dialogs/filter_radial_win.h"
#include "dizov/command/filter_frame.h"
#include "dizov/command/lens_blur_run.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_snap.h"
#include "kelm/filter/line_blur.h"
#include "tests/app/filter_dialog_fixture.h"
#include "tests/app/one_layer_doc.h"

namespace app_test {
namespace {

using BlurDialogs = DialogFixture;
using BdT32 = kelm::CImageTile<kelm::CImage32, 128>;
using BdT8 = kelm::CImageTile<kelm::CImage8, 128>;

template <class I>
std::vector<uint64_t> BdPixels(const I& image) {
  std::vector<uint64_t> px;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const auto p = image.PixelGet(x, y);
      if constexpr (requires { p.Value(); }) {
        px.push_back(p.Value());
      } else {
        px.push_back(p.v);
      }
    }
  }
  return px;
}

struct BdCase {
  const char* name;
  int kind;
  std::function<void(TFilterDialog*)> set;
  // The kernel the dialog runs, on a copy; null for a depth the dialog leaves alone.
  std::function<void(const kelm::CFilterInfo*, BdT32&)> k32;
  std::function<void(const kelm::CFilterInfo*, BdT8&)> k8;
  const char* caption;
};

std::vector<BdCase> BdCases() {
  const auto motion = [](int strength, double angle) {
    return BdCase{
        "motion blur",
        kFilterKindMotion,
        [strength, angle](TFilterDialog*) {
          TFormFilterMotion* f = FormFilterMotion;
          f->TrackBarStrength->setValue(strength);
          // A press on the pad's circle at the angle.
          Mouse(f->PaintBoxDir, QEvent::MouseButtonPress, 32 + 20 * std::cos(angle), 32 + 20 * std::sin(angle),
                Qt::LeftButton, Qt::LeftButton);
        },
        [strength, angle](const kelm::CFilterInfo* info, BdT32& image) {
          kelm::MotionBlur(info, image, strength, std::atan2(std::round(20 * std::sin(angle)), std::round(20 * std::cos(angle))));
        },
        [strength, angle](const kelm::CFilterInfo* info, BdT8& image) {
          kelm::MotionBlur(info, image, strength, std::atan2(std::round(20 * std::sin(angle)), std::round(20 * std::cos(angle))));
        },
        "Filter (MotionBlur)"};
  };
  // The centre the dialog holds when OK is pressed, picked by a click on its thumbnail.
  const auto radial = [](int strength, int x, int y) {
    const auto centre = [] { return std::pair{FormFilterRadial->CentreX, FormFilterRadial->CentreY}; };
    return BdCase{"radial blur", kFilterKindRadial,
                  [strength, x, y](TFilterDialog*) {
                    FormFilterRadial->TrackBarStrength->setValue(strength);
                    Mouse(FormFilterRadial->PaintBox, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
                  },
                  [strength, centre](const kelm::CFilterInfo* info, BdT32& image) {
                    kelm::RadialBlur(info, image, strength, centre().first, centre().second, 0);
                  },
                  [strength, centre](const kelm::CFilterInfo* info, BdT8& image) {
                    kelm::RadialBlur(info, image, strength, centre().first, centre().second, 0);
                  },
                  "Filter (RadialBlur)"};
  };
  // Radius positions 40 and 60 map to 5.5 and 7.75, applied truncated.
  const auto lens = [](int position, int brightness, int radius) {
    const double bright = 2.0 + brightness / 50.0;
    return BdCase{"lens blur", kFilterKindLens,
                  [position, brightness](TFilterDialog*) {
                    FormFilterLens->TrackBarRadius->setValue(position);
                    FormFilterLens->TrackBarAdjust->setValue(brightness);
                  },
                  [radius, bright](const kelm::CFilterInfo* info, BdT32& image) {
                    kelm::CLensBlur engine;
                    kelm::LensBlurInto(engine, info, image, engine.result32, radius, bright);
                  },
                  {}, "Filter (Lens Blur)"};
  };
  return {motion(1, 0.0),    motion(128, std::numbers::pi / 2), motion(9, 0.6), radial(1, 75, 74),
          radial(256, 20, 30), radial(40, 140, 120),            lens(40, 25, 5), lens(60, 100, 7)};
}

TEST_F(BlurDialogs, OkIsTheKernelOnTheActiveLayerAsOneStepAndCancelChangesNothing) {
  for (const BdCase& c : BdCases()) {
    for (const int bits : {1, 8, 16, 32, 64}) {
      for (const bool selection : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bits) + " bits" + (selection ? ", selection" : ""));
        TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
        ASSERT_NE(w, nullptr);
        kelm::CDizovEngine* e = w->ac->Core();
        kelm::CDizovLayer* l = AddOnlyLayer(e, bits, 0, 0, kDocWidth, kDocHeight);
        ASSERT_NE(l, nullptr);
        if (selection) {
          std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
          for (int y = kSelY; y < kSelY + kSelH; ++y) {
            for (int x = kSelX; x < kSelX + kSelW; ++x) e->CurrentSelect()->mask.PixelSet(x, y, kelm::TBpp8{uint8_t(x * 2)});
          }
        }
        const std::vector<uint64_t> before = LayerPixelList(l);
        const int steps = UndoCount(w);

        AnswerForm<TFilterDialog>([&](TFilterDialog* f) { c.set(f); }, shim::mrCancel);
        FilterMenuCommand(c.kind);
        EXPECT_EQ(LayerPixelList(l), before);
        EXPECT_EQ(UndoCount(w), steps);
        EXPECT_EQ(WorkNum(w), 0);

        AnswerForm<TFilterDialog>([&](TFilterDialog* f) { c.set(f); }, shim::mrOk);
        FilterMenuCommand(c.kind);
        EXPECT_EQ(WorkNum(w), 0);
        const std::vector<uint64_t> after = LayerPixelList(l);
        const bool handled = (bits == 32 && c.k32) || (bits == 8 && c.k8);
        if (!handled) {
          EXPECT_EQ(after, before);
          EXPECT_EQ(UndoCount(w), steps);
          CloseAll();
          continue;
        }
        EXPECT_EQ(UndoCount(w), steps + 1);
        EXPECT_EQ(UndoCaption(w), c.caption);
        UndoOnce(w);
        EXPECT_EQ(LayerPixelList(l), before);

        const auto same = [&](auto& image, const auto& kernel) {
          std::remove_reference_t<decltype(image)> copy(&image);
          kelm::CFilterInfo info;
          if (selection) {
            info.Set(copy, l->OfsX(), l->OfsY(), e->CurrentSelect()->mask, nullptr);
          } else {
            info.Set(copy, nullptr);
          }
          kernel(&info, copy);
          return BdPixels(copy);
        };
        EXPECT_EQ(bits == 32 ? same(l->img32, c.k32) : same(l->img8, c.k8), after);
        CloseAll();
      }
    }
  }
}

// A press anywhere sets the direction from the pad's centre (32, 32): the diameter drawn through
// the grey disc follows it.
// The Filter menu offers the blurs of one layer by the document at its opening: exactly one
// selected layer, visible, unlocked, not a folder, of at least 8 bits (motion and radial blur) or
// 32 bits (lens blur; a 64-bit layer reaches its dialog).
TEST_F(BlurDialogs, MenuOffersTheLayerBlursByTheActiveLayer) {
  struct Case {
    const char* name;
    int bits;
    bool hidden, locked, twoSelected;
    bool motion, lens;
  };
  const Case cases[] = {
      {"1-bit", 1, false, false, false, false, false},        {"8-bit", 8, false, false, false, true, false},
      {"16-bit", 16, false, false, false, true, false},       {"32-bit", 32, false, false, false, true, true},
      {"64-bit", 64, false, false, false, true, true},        {"folder", 0, false, false, false, false, false},
      {"hidden 32-bit", 32, true, false, false, false, false}, {"locked 32-bit", 32, false, true, false, false, false},
      {"two selected", 32, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild* w = NewDoc(64, 64);
    ASSERT_NE(w, nullptr);
    kelm::CDizovEngine* e = w->ac->Core();
    kelm::CDizovLayer* l = AddOnlyLayer(e, c.bits, 0, 0, 64, 64);
    ASSERT_NE(l, nullptr);
    l->SetVisible(!c.hidden);
    l->SetLocked(c.locked);
    if (c.twoSelected) e->SetActiveSelected({0, e->ActiveIndex()});
    MainForm->FilterItemClick();
    EXPECT_EQ(MainForm->ActionFilterBlurMotion->isEnabled(), c.motion);
    EXPECT_EQ(MainForm->ActionFilterBlurRadial->isEnabled(), c.motion);
    EXPECT_EQ(MainForm->ActionFilterBlurLens->isEnabled(), c.lens);
    CloseAll();
  }
  // No document: none.
  MainForm->FilterItemClick();
  EXPECT_FALSE(MainForm->ActionFilterBlurMotion->isEnabled());
  EXPECT_FALSE(MainForm->ActionFilterBlurLens->isEnabled());
}

TEST_F(BlurDialogs, MotionPadPointsTheDirection) {
  struct Case {
    const char* name;
    int x, y;
    double angle;
    int onLineX, onLineY;  // a pad pixel the diameter crosses
    int offLineX, offLineY;  // a disc pixel away from it
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {"right of the centre", 60, 32, 0.0, 50, 32, 32, 50},
      {"straight below", 32, 60, pi / 2, 32, 50, 50, 32},
      {"the centre itself", 32, 32, 0.0, 14, 32, 32, 14},
      {"left, beyond the disc", 1, 32, pi, 14, 32, 32, 14},
      {"straight above", 32, 3, -pi / 2, 32, 14, 14, 32},
  };
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(AddOnlyLayer(w->ac->Core(), 32, 0, 0, kDocWidth, kDocHeight), nullptr);
  AnswerForm<TFormFilterMotion>(
      [&](TFormFilterMotion* f) {
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          Mouse(f->PaintBoxDir, QEvent::MouseButtonPress, c.x, c.y, Qt::LeftButton, Qt::LeftButton);
          Mouse(f->PaintBoxDir, QEvent::MouseButtonRelease, c.x, c.y, Qt::LeftButton, Qt::NoButton);
          EXPECT_EQ(f->Angle(), c.angle);
          EXPECT_LT(f->Pad.PixelGet(c.onLineX, c.onLineY).r, 0x60) << "on the diameter";
          EXPECT_EQ(f->Pad.PixelGet(c.offLineX, c.offLineY).Value(), 0xFFA0A0A0u) << "the disc";
          EXPECT_EQ(f->Pad.PixelGet(3, 3).Value(), 0xFFFFFFFFu) << "outside the disc";
          EXPECT_NE(f->Pad.PixelGet(0, 0).Value(), 0xFFFFFFFFu) << "the frame";
        }
        // A move without the button changes nothing.
        Mouse(f->PaintBoxDir, QEvent::MouseMove, 60, 32, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(f->Angle(), -pi / 2);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindMotion);
}

// With the box checked a drag on the pad gives one canvas preview 501 ms after its last move, at
// the distance scaled to the view's mipmap level; the value label follows the slider only when
// the timer ticks.
TEST_F(BlurDialogs, MotionPreviewSettlesAndScalesToTheLevel) {
  // Values persist between openings: each opening moves to new ones.
  struct Case {
    double zoom;
    int strength;
    const char* label;
  };
  const Case cases[] = {{1.0, 16, "16"}, {0.5, 20, "20"}, {0.25, 24, "24"}};
  std::string shown = "4";
  for (const auto& [zoom, strength, label] : cases) {
    SCOPED_TRACE(zoom);
    TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
    ASSERT_NE(w, nullptr);
    kelm::CDizovLayer* l = AddOnlyLayer(w->ac->Core(), 32, 0, 0, kDocWidth, kDocHeight);
    ASSERT_NE(l, nullptr);
    const std::vector<uint64_t> before = LayerPixelList(l);
    w->ac->View()->Info()->SetZoom(zoom);
    w->UpdateViewDirty();
    AnswerForm<TFormFilterMotion>(
        [&](TFormFilterMotion* f) {
          kelm::CDizovViewFilter* vf = w->ac->View()->Filter();
          ASSERT_EQ(vf->WorkNum(), 1);
          f->CheckBoxPreview->setChecked(true);  // previews the unchanged values at once
          const int opened = f->PreviewCount;
          f->TrackBarStrength->setValue(strength);
          EXPECT_EQ(f->LabelStrengthValue->text().toStdString(), shown) << "before the timer";
          for (int i = 0; i < 3; ++i) {
            Mouse(f->PaintBoxDir, QEvent::MouseMove, strength + i, 50, Qt::NoButton, Qt::LeftButton);
            Advance(100);
            f->TimerUpdateTimer();
          }
          EXPECT_EQ(f->LabelStrengthValue->text().toStdString(), label);
          shown = label;
          Advance(400);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->PreviewCount, opened) << "500 ms after the last move";
          Advance(1);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->PreviewCount, opened + 1) << "501 ms";
          Advance(1000);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->PreviewCount, opened + 1) << "once";

          // Clearing the box shows the unblurred work copy at once; blurred by the scaled
          // distance it gives the preview.
          const std::vector<uint64_t> blurred = BdPixels(*vf->Entry(0)->work32);
          f->CheckBoxPreview->setChecked(false);
          BdT32 expected(vf->Entry(0)->work32.get());
          EXPECT_NE(BdPixels(expected), blurred);
          kelm::CFilterInfo info;
          kelm::SetFilterInfoPreview(w->ac->View(), l, &info);
          kelm::MotionBlur(&info, expected, strength * zoom, f->Angle());
          EXPECT_EQ(BdPixels(expected), blurred);
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindMotion);
    EXPECT_EQ(LayerPixelList(l), before);
    CloseAll();
  }
}

// A 3000 x 1500 layer gets a 150 x 75 thumbnail at (0, 38), scale 0.05; the marker opens on the
// canvas centre or the selection's middle (less the layer's offset) and follows a click.
TEST_F(BlurDialogs, RadialCentreOnTheWholeLayerThumbnail) {
  struct Case {
    const char* name;
    kelm::NRECT selection;  // empty: none
    int ofsX, ofsY;
    int centreX, centreY;
  };
  const Case cases[] = {
      {"canvas centre", {}, 0, 0, 1500, 750},
      {"canvas centre, whatever the layer's offset", {}, 10, 20, 1500, 750},
      {"selection's middle", kelm::NRECT(100, 200, 401, 301), 0, 0, 300, 350},
      {"selection's middle less the offset", kelm::NRECT(100, 200, 401, 301), 10, 20, 290, 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild* w = NewDoc(3000, 1500);
    ASSERT_NE(w, nullptr);
    kelm::CDizovLayer* l = AddOnlyLayer(w->ac->Core(), 32, 0, 0, 1200, 900);
    ASSERT_NE(l, nullptr);
    {
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      l->SetOffset(c.ofsX, c.ofsY);
      const kelm::NRECT& s = c.selection;
      for (int y = s.y; y < s.y + s.height; ++y) {
        for (int x = s.x; x < s.x + s.width; ++x) w->ac->Core()->CurrentSelect()->mask.PixelSet(x, y, kelm::TBpp8{255});
      }
    }
    AnswerForm<TFormFilterRadial>(
        [&](TFormFilterRadial* f) {
          EXPECT_EQ(f->CentreX, c.centreX);
          EXPECT_EQ(f->CentreY, c.centreY);
          EXPECT_EQ(f->PlaceX, 0);
          EXPECT_EQ(f->PlaceY, 38);
          EXPECT_EQ(f->Scale, 0.05);
          Mouse(f->PaintBox, QEvent::MouseButtonPress, 75, 74, Qt::LeftButton, Qt::LeftButton);
          EXPECT_EQ(f->CentreX, 1500);
          EXPECT_EQ(f->CentreY, 720);
          Mouse(f->PaintBox, QEvent::MouseMove, 10, 10, Qt::NoButton, Qt::NoButton);
          EXPECT_EQ(f->CentreX, 1500) << "a move without the button";
          // The marker on (75, 74): a black dot, a white ring, a black ring; no frame.
          const kelm::CImageViewWin32& v = f->Image;
          EXPECT_EQ(v.PixelGet(75, 74).Value(), 0xFF000000u);
          EXPECT_EQ(v.PixelGet(80, 74).Value(), 0xFFFFFFFFu);
          EXPECT_EQ(v.PixelGet(82, 74).Value(), 0xFF000000u);
          EXPECT_EQ(v.PixelGet(0, 0).Value(), 0xFFFFFFFFu);
          EXPECT_EQ(v.PixelGet(5, 0).Value(), 0xFFE8E8E8u);
          // The thumbnail of the layer's pixels, blurred more at a greater strength.
          const std::vector<uint64_t> weak = BdPixels(v);
          f->TrackBarStrength->setValue(256);
          EXPECT_EQ(f->LabelStrengthValue->text().toStdString(), "256");
          EXPECT_NE(BdPixels(v), weak);
          f->TrackBarStrength->setValue(1);
          EXPECT_EQ(f->LabelStrengthValue->text().toStdString(), "1");
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindRadial);
    CloseAll();
  }
}

// Layers the radial blur does not handle show the checkerboard and the marker only.
TEST_F(BlurDialogs, RadialThumbnailOfOtherKindsIsEmpty) {
  for (const int bits : {1, 16, 64}) {
    SCOPED_TRACE(bits);
    TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(AddOnlyLayer(w->ac->Core(), bits, 0, 0, kDocWidth, kDocHeight), nullptr);
    AnswerForm<TFormFilterRadial>(
        [&](TFormFilterRadial* f) {
          const kelm::CImageViewWin32& v = f->Image;
          int wrong = 0;
          for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 150; ++x) {
              const int dx = x - (f->PlaceX + int(f->CentreX * f->Scale)), dy = y - (f->PlaceY + int(f->CentreY * f->Scale));
              if (dx * dx + dy * dy < 11 * 11) continue;  // the marker
              wrong += v.PixelGet(x, y).Value() != ((x / 5 + y / 5) % 2 == 0 ? 0xFFFFFFFFu : 0xFFE8E8E8u);
            }
          }
          EXPECT_EQ(wrong, 0);
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindRadial);
    CloseAll();
  }
}

}  // namespace
}  // namespace app_test
