// Page facts read from packed documents of the native writer: thumbnail, size, resolution and
// comic template; a page whose file went missing; thumbnails refitted without reading files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../support/temp_folder.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/rect.h"
#include "kelm/ui/project_view.h"

namespace kelm {
namespace {

using velmio_test::TempFolder;

// A document of the given size and resolution with `comics` comic page objects, saved packed.
bool ProjectFactsSave(const std::wstring& path, int w, int h, int dpi, int comics) {
  CDizovEngineParam param;
  CDizovEngine engine(param);
  engine.Initialize(w, h);
  engine.SetDpiAndUpdate(dpi);
  if (comics > 0) {
    CDizovLayer* layer = engine.AddLayerVector(nullptr, false, false);
    for (int i = 0; i < comics; ++i) {
      CDizovVector* v = layer->Vector().list.add(static_cast<int*>(nullptr));
      v->core = &engine;
      v->SetComic(L"page");
      v->prop.comic.SetA4();
      v->prop.comic.open = i == 0;
    }
  }
  CVLISaveInfo info;
  return CDizovFileVLP::Save(&engine, path, &info);
}

TEST(ProjectFacts, PagesTakeTheirFactsFromTheirDocuments) {
  TempFolder folder("project_facts");
  ASSERT_TRUE(ProjectFactsSave(folder.Wide("one.vlp"), 300, 200, 350, 1));
  ASSERT_TRUE(ProjectFactsSave(folder.Wide("two.vlp"), 120, 400, 72, 0));
  ASSERT_TRUE(ProjectFactsSave(folder.Wide("three.vlp"), 64, 64, 1200, 2));
  CDizovProjectView saved;
  saved.SetPageNum(5);
  saved.pages[0].filename = L"one.vlp";
  saved.pages[1].filename = L"two.vlp";
  saved.pages[3].filename = L"three.vlp";
  saved.pages[4].filename = L"notes.txt";
  folder.Write("notes.txt", {'x'});
  saved.path = folder.Wide("book.vlps");
  ASSERT_TRUE(saved.Save());

  CDizovProjectView p;
  bool missing = true;
  ASSERT_TRUE(p.Open(saved.path, &missing));
  EXPECT_FALSE(missing);
  struct Expect {
    int index, w, h, dpi;
    bool comic;
  };
  for (const Expect& e : {Expect{0, 300, 200, 350, true}, Expect{1, 120, 400, 72, false},
                          Expect{3, 64, 64, 1200, false}}) {
    const CDizovPage& page = p.pages[size_t(e.index)];
    EXPECT_EQ(page.docWidth, e.w) << e.index;
    EXPECT_EQ(page.docHeight, e.h) << e.index;
    EXPECT_EQ(page.dpi, e.dpi) << e.index;
    EXPECT_EQ(page.comic, e.comic) << e.index;
    // The stored thumbnail is kept as it is, and fitted into the row's square.
    CImage32 stored;
    int w = 0, h = 0;
    ASSERT_TRUE(CDizovFileVLP::OpenThumb(&stored, p.PagePath(e.index), &w, &h));
    EXPECT_TRUE(page.sourceThumb.IsSame(&stored)) << e.index;
    const NRECT fit = FitRect(p.ThumbSide(), p.ThumbSide(), stored.Width(), stored.Height());
    EXPECT_EQ(page.thumb.Width(), fit.width) << e.index;
    EXPECT_EQ(page.thumb.Height(), fit.height) << e.index;
  }
  EXPECT_EQ(p.ThumbSide(), int(CDizov::MagInt(70) * 0.92));
  // The template of the only comic object, in centimetres.
  EXPECT_EQ(p.pages[0].comicTemplate.outerWidth, 21.0);
  EXPECT_TRUE(p.pages[0].comicTemplate.open);
  // An empty page and a file of another kind keep their defaults.
  for (int i : {2, 4}) {
    EXPECT_EQ(p.pages[size_t(i)].docWidth, 1) << i;
    EXPECT_EQ(p.pages[size_t(i)].dpi, 600) << i;
    EXPECT_FALSE(p.pages[size_t(i)].sourceThumb.HasPixels()) << i;
  }
  EXPECT_TRUE(p.pages[4].Exists());

  // A new row height refits from the kept sources: no page file is read again.
  const CImage32 before(p.pages[0].sourceThumb);
  std::filesystem::remove(folder.Path("one.vlp"));
  p.SetH(150);
  p.UpdateThumb();
  const NRECT fit = FitRect(p.ThumbSide(), p.ThumbSide(), before.Width(), before.Height());
  EXPECT_EQ(p.ThumbSide(), int(CDizov::MagInt(150) * 0.92));
  EXPECT_EQ(p.pages[0].thumb.Width(), fit.width);
  EXPECT_EQ(p.pages[0].thumb.Height(), fit.height);
  EXPECT_TRUE(p.pages[0].sourceThumb.IsSame(&before));
  EXPECT_EQ(p.pages[2].thumb.Width(), 1);

  // The first page's file is gone: reported, its page emptied, the others intact.
  std::filesystem::remove(folder.Path("two.vlp"));
  ASSERT_TRUE(ProjectFactsSave(folder.Wide("one.vlp"), 300, 200, 350, 1));
  CDizovProjectView q;
  missing = false;
  ASSERT_TRUE(q.Open(saved.path, &missing));
  EXPECT_TRUE(missing);
  ASSERT_EQ(q.PageNum(), 5);
  EXPECT_FALSE(q.pages[1].Exists());
  EXPECT_EQ(q.pages[1].docWidth, 1);
  EXPECT_EQ(q.pages[0].filename, L"one.vlp");
  EXPECT_EQ(q.pages[0].docWidth, 300);
  EXPECT_EQ(q.pages[3].filename, L"three.vlp");
  EXPECT_EQ(q.pages[3].dpi, 1200);
  // Saving now drops the lost link for good.
  q.path = saved.path;
  ASSERT_TRUE(q.Save());
  CDizovProjectView r;
  ASSERT_TRUE(r.Open(saved.path, &missing));
  EXPECT_FALSE(missing);
  EXPECT_FALSE(r.pages[1].Exists());
}

// Re-reading a page whose document changed replaces the kept source; a document whose
// thumbnail cannot be read keeps none, on open as on a re-read.
TEST(ProjectFacts, RereadReplacesOrDropsTheSource) {
  TempFolder folder("project_facts_reread");
  ASSERT_TRUE(ProjectFactsSave(folder.Wide("a.vlp"), 300, 200, 350, 0));
  folder.Write("bad.vlp", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'g', 'e'});
  CDizovProjectView saved;
  saved.SetPageNum(2);
  saved.pages[0].filename = L"a.vlp";
  saved.pages[1].filename = L"bad.vlp";
  saved.path = folder.Wide("book.vlps");
  ASSERT_TRUE(saved.Save());
  CDizovProjectView p;
  ASSERT_TRUE(p.Open(saved.path, nullptr));
  EXPECT_TRUE(p.pages[0].sourceThumb.HasPixels());
  EXPECT_FALSE(p.pages[1].sourceThumb.HasPixels());
  EXPECT_EQ(p.pages[1].docWidth, 1);

  ASSERT_TRUE(ProjectFactsSave(folder.Wide("a.vlp"), 120, 400, 72, 0));
  p.UpdateThumbnail(0, nullptr);
  p.UpdateThumbnail(1, nullptr);
  CImage32 stored;
  int w = 0, h = 0;
  ASSERT_TRUE(CDizovFileVLP::OpenThumb(&stored, p.PagePath(0), &w, &h));
  EXPECT_TRUE(p.pages[0].sourceThumb.IsSame(&stored));
  EXPECT_EQ(p.pages[0].docWidth, 120);
  EXPECT_EQ(p.pages[0].thumb.Height(), p.ThumbSide());
  EXPECT_FALSE(p.pages[1].sourceThumb.HasPixels());
}

}  // namespace
}  // namespace kelm
