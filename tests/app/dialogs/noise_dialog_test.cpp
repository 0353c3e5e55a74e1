// The noise dialog and the panning thumbnail it shares with the motion blur dialog: OK is the
// front end's noise on the active layer, Cancel changes nothing, the thumbnail centres on the
// layer's first used tile or the selection, draws only the kinds it handles, pans unfiltered
// while dragged and keeps one noise pattern per opening; the canvas never shows the noise.
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <string>
#include <vector>

#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/filter_motion_win.h"
#include "app/dialogs/filter_noise_win.h"
#include "dizov/command/corvan_filter.h"
#include "tests/app/filter_dialog_fixture.h"
#include "tests/app/one_layer_doc.h"

namespace app_test {
namespace {

using NoiseDialog = DialogFixture;

std::vector<uint32_t> NdThumb(const kelm::CImageViewWin32& v) {
  std::vector<uint32_t> px;
  for (int y = 0; y < v.Height(); ++y) {
    for (int x = 0; x < v.Width(); ++x) px.push_back(v.PixelGet(x, y).Value());
  }
  return px;
}

// The pixels of a work layer, whatever its depth.
std::vector<uint64_t> NdWork(const kelm::CDizovViewFilter::Data& d) {
  std::vector<uint64_t> px;
  const auto add = [&px](const auto* image) {
    if (image == nullptr) return;
    for (int y = 0; y < image->Height(); ++y) {
      for (int x = 0; x < image->Width(); ++x) {
        const auto p = image->PixelGet(x, y);
        if constexpr (requires { p.Value(); }) {
          px.push_back(p.Value());
        } else {
          px.push_back(p.v);
        }
      }
    }
  };
  add(d.work32.get());
  add(d.work8.get());
  add(d.work1.get());
  return px;
}

TEST_F(NoiseDialog, OkIsTheFrontEndOnTheActiveLayerAndCancelChangesNothing) {
  struct Case {
    int bits;
    bool changes;
  };
  const Case cases[] = {{1, true}, {8, true}, {16, false}, {32, true}, {64, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
    ASSERT_NE(w, nullptr);
    kelm::CDizovLayer* l = AddOnlyLayer(w->ac->Core(), c.bits, 0, 0, kDocWidth, kDocHeight);
    ASSERT_NE(l, nullptr);
    const std::vector<uint64_t> before = LayerPixelList(l);
    const int steps = UndoCount(w);
    const auto set = [](TFormFilterNoise* f) {
      f->TrackBar->setValue(100);
      f->ComboBox->setCurrentIndex(1);
    };

    AnswerForm<TFormFilterNoise>(
        [&](TFormFilterNoise* f) {
          set(f);
          EXPECT_EQ(WorkNum(w), 1);
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindNoise);
    EXPECT_EQ(LayerPixelList(l), before);
    EXPECT_EQ(UndoCount(w), steps);
    EXPECT_EQ(WorkNum(w), 0);

    AnswerForm<TFormFilterNoise>(set, shim::mrOk);
    FilterMenuCommand(kFilterKindNoise);
    const std::vector<uint64_t> after = LayerPixelList(l);
    EXPECT_EQ(after != before, c.changes);
    EXPECT_EQ(WorkNum(w), 0);
    if (!c.changes) {
      CloseAll();
      continue;
    }
    EXPECT_EQ(UndoCount(w), steps + 1);
    EXPECT_EQ(UndoCaption(w), "Filter (Noise)");
    UndoOnce(w);
    EXPECT_EQ(LayerPixelList(l), before);
    // The same seed (the clock has not moved since the opening stored it).
    kelm::CorvanFilter::Noise(w->ac, 100.0 / 512.0, 1);
    EXPECT_EQ(LayerPixelList(l), after);
    CloseAll();
  }
}

TEST_F(NoiseDialog, ThumbnailCentresOnTheFirstUsedTileOrTheSelection) {
  struct Case {
    const char* name;
    int bits;
    int x0, y0, w, h;          // the used area of the layer
    kelm::NRECT selection;     // empty: none
    int ofsX, ofsY;            // the layer's offset
    int centreX, centreY;      // the layer point shown in the middle
  };
  const Case cases[] = {
      {"first used tile at column 2, row 1", 32, 2 * 128 + 10, 128 + 5, 20, 20, {}, 0, 0, 320, 192},
      {"8-bit, tile at column 0, row 2", 8, 3, 2 * 128 + 1, 5, 5, {}, 0, 0, 64, 320},
      {"1-bit, column 3, row 0", 1, 3 * 128 + 1, 0, 5, 5, {}, 0, 0, 448, 64},
      {"empty layer", 32, 0, 0, 0, 0, {}, 0, 0, 0, 0},
      {"selection", 32, 0, 0, 10, 10, kelm::NRECT(40, 30, 151, 101), 0, 0, 115, 80},
      {"selection less the layer's offset", 32, 0, 0, 10, 10, kelm::NRECT(40, 30, 151, 101), 5, -7, 110, 87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild* w = NewDoc(512, 384);
    ASSERT_NE(w, nullptr);
    kelm::CDizovLayer* l = AddOnlyLayer(w->ac->Core(), c.bits, c.x0, c.y0, c.w, c.h);
    ASSERT_NE(l, nullptr);
    {
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      l->SetOffset(c.ofsX, c.ofsY);
      const kelm::NRECT& s = c.selection;
      for (int y = s.y; y < s.y + s.height; ++y) {
        for (int x = s.x; x < s.x + s.width; ++x) w->ac->Core()->CurrentSelect()->mask.PixelSet(x, y, kelm::TBpp8{255});
      }
    }
    int ofsX = 0, ofsY = 0;
    AnswerForm<TFormFilterNoise>(
        [&](TFormFilterNoise* f) {
          ofsX = f->Thumb.OfsX;
          ofsY = f->Thumb.OfsY;
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindNoise);
    EXPECT_EQ(ofsX, 75 - c.centreX);
    EXPECT_EQ(ofsY, 75 - c.centreY);
    CloseAll();
  }
}

// Kinds the noise thumbnail does not draw, and a layer dragged out of view, leave the
// checkerboard of 5-pixel squares and the frame, whose pixels (corners too) are darkened once.
// The thumbnail is shared by the noise and motion-blur dialogs: both show only the checker and
// the frame where the layer has nothing to show.
TEST_F(NoiseDialog, ThumbnailOfNothingIsCheckerAndFrame) {
  struct Case {
    const char* name;
    int bits;
    int panX;
  };
  const Case cases[] = {{"folder", 0, 0}, {"16-bit", 16, 0}, {"64-bit", 64, 0}, {"panned away", 32, 1000}};
  const uint32_t white = 0xFFFFFFFFu, grey = 0xFFE8E8E8u;
  const auto checkThumb = [&](const Case& c, TPanningThumb& thumb) {
    if (c.panX != 0) {
      Mouse(thumb.PaintBox, QEvent::MouseMove, 0, 0, Qt::NoButton, Qt::NoButton);
      Mouse(thumb.PaintBox, QEvent::MouseMove, c.panX, 0, Qt::NoButton, Qt::LeftButton);
      Mouse(thumb.PaintBox, QEvent::MouseButtonRelease, c.panX, 0, Qt::LeftButton, Qt::NoButton);
    }
    const kelm::CImageViewWin32& v = thumb.Image;
    ASSERT_EQ(v.Width(), 150);
    ASSERT_EQ(v.Height(), 150);
    const uint32_t frameOnWhite = v.PixelGet(10, 0).Value();
    EXPECT_NE(frameOnWhite, white);
    EXPECT_NE(frameOnWhite, v.PixelGet(5, 0).Value()) << "over grey";
    int wrong = 0;
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 150; ++x) {
        const bool light = (x / 5 + y / 5) % 2 == 0;
        const bool frame = x == 0 || y == 0 || x == 149 || y == 149;
        const uint32_t want = frame ? (light ? frameOnWhite : v.PixelGet(5, 0).Value()) : light ? white : grey;
        wrong += v.PixelGet(x, y).Value() != want;
      }
    }
    EXPECT_EQ(wrong, 0);
  };
  for (const bool motion : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (motion ? " motion" : " noise"));
      TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
      ASSERT_NE(w, nullptr);
      ASSERT_NE(AddOnlyLayer(w->ac->Core(), c.bits, 0, 0, kDocWidth, kDocHeight), nullptr);
      bool shown = false;
      if (motion) {
        AnswerForm<TFormFilterMotion>([&](TFormFilterMotion* f) { shown = true, checkThumb(c, f->Thumb); },
                                      shim::mrCancel);
        FilterMenuCommand(kFilterKindMotion);
      } else {
        AnswerForm<TFormFilterNoise>([&](TFormFilterNoise* f) { shown = true, checkThumb(c, f->Thumb); },
                                     shim::mrCancel);
        FilterMenuCommand(kFilterKindNoise);
      }
      EXPECT_TRUE(shown);
      CloseAll();
    }
  }
}

// On an opaque grey layer that covers the whole thumbnail: while dragging the thumbnail shows the
// plain grey, the release shows the same noise at the same thumbnail pixels as before the drag;
// a new opening a moment later draws another pattern.
TEST_F(NoiseDialog, NoiseStaysWithTheThumbnailWithinAnOpening) {
  TMDIChild* w = NewDoc(512, 384);
  ASSERT_NE(w, nullptr);
  kelm::CDizovLayer* l = AddOnlyLayer(w->ac->Core(), 32, 0, 0, 0, 0);
  ASSERT_NE(l, nullptr);
  {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    for (int y = 0; y < 384; ++y) {
      for (int x = 0; x < 512; ++x) l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF808080u));
    }
  }
  const auto inner = [](const std::vector<uint32_t>& px) {
    std::vector<uint32_t> part;
    for (int y = 1; y < 149; ++y) part.insert(part.end(), px.begin() + y * 150 + 1, px.begin() + y * 150 + 149);
    return part;
  };
  const auto drag = [](TFormFilterNoise* f, int dx, int dy, bool release) {
    Mouse(f->Thumb.PaintBox, QEvent::MouseMove, 50, 50, Qt::NoButton, Qt::NoButton);
    Mouse(f->Thumb.PaintBox, QEvent::MouseMove, 50 + dx, 50 + dy, Qt::NoButton, Qt::LeftButton);
    if (release) Mouse(f->Thumb.PaintBox, QEvent::MouseButtonRelease, 50 + dx, 50 + dy, Qt::LeftButton, Qt::NoButton);
  };
  std::vector<uint32_t> first;
  AnswerForm<TFormFilterNoise>(
      [&](TFormFilterNoise* f) {
        f->TrackBar->setValue(64);
        // Centred on the first tile's centre (64, 64), then dragged until the layer covers the view.
        EXPECT_EQ(f->Thumb.OfsX, 75 - 64);
        drag(f, -20, -20, true);
        EXPECT_EQ(f->Thumb.OfsX, 75 - 64 - 20);
        first = inner(NdThumb(f->Thumb.Image));
        Advance(10);  // a seed taken per redraw would change the pattern now
        drag(f, -5, -3, false);
        for (const uint32_t p : inner(NdThumb(f->Thumb.Image))) ASSERT_EQ(p, 0xFF808080u) << "unfiltered while dragging";
        Mouse(f->Thumb.PaintBox, QEvent::MouseButtonRelease, 45, 47, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(inner(NdThumb(f->Thumb.Image)), first);
        EXPECT_NE(first, std::vector<uint32_t>(first.size(), 0xFF808080u));
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindNoise);
  Advance(1000);
  AnswerForm<TFormFilterNoise>(
      [&](TFormFilterNoise* f) {
        drag(f, -20, -20, true);
        EXPECT_NE(inner(NdThumb(f->Thumb.Image)), first);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindNoise);
}

TEST_F(NoiseDialog, AmountColourModeAndAnUntouchedCanvas) {
  struct Case {
    int bits;
    int position;
    double amount;
    const char* label;
    bool colourList;
  };
  const Case cases[] = {{32, 1, 1.0 / 512.0, "1", true},
                        {32, 512, 1.0, "512", true},
                        {8, 32, 0.0625, "32", false},
                        {1, 200, 200.0 / 512.0, "200", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits at " + c.label);
    TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(AddOnlyLayer(w->ac->Core(), c.bits, 0, 0, kDocWidth, kDocHeight), nullptr);
    AnswerForm<TFormFilterNoise>(
        [&](TFormFilterNoise* f) {
          kelm::CDizovViewFilter* vf = w->ac->View()->Filter();
          ASSERT_EQ(vf->WorkNum(), 1);
          const std::vector<uint64_t> work = NdWork(*vf->Entry(0));
          const std::vector<uint32_t> thumb = NdThumb(f->Thumb.Image);
          f->TrackBar->setValue(c.position == 1 ? 2 : 1);
          f->TrackBar->setValue(c.position);
          EXPECT_EQ(f->Amount(), c.amount);
          EXPECT_EQ(f->LabelValue->text().toStdString(), c.label) << "at once";
          EXPECT_NE(NdThumb(f->Thumb.Image), thumb) << "redrawn at once";
          EXPECT_EQ(f->ComboBox->isEnabled(), c.colourList);
          EXPECT_EQ(NdWork(*vf->Entry(0)), work) << "the canvas shows no noise";
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindNoise);
    CloseAll();
  }
}

}  // namespace
}  // namespace app_test
