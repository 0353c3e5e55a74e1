// Page facts read from packed documents of the native writer: thumbnail, size, resolution and
// comic template; a page whose file went missing; thumbnails refitted without reading files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "../../support/thread_limit.h"
#include "../../support/timed_barrier.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_document_info.h"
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

// A project of 24 pages over documents of several sizes, resolutions and comic templates, with a
// page whose file is missing, one that is no document, one of another kind and empty pages.
class ProjectFactsThreads : public ::testing::Test {
 protected:
  ProjectFactsThreads() : folder_("project_facts_threads") {
    ProjectFactsSave(folder_.Wide("a.vlp"), 300, 200, 350, 1);
    ProjectFactsSave(folder_.Wide("b.vlp"), 120, 400, 72, 0);
    ProjectFactsSave(folder_.Wide("c.vlp"), 640, 90, 1200, 2);
    ProjectFactsSave(folder_.Wide("d.vlp"), 33, 517, 150, 1);
    folder_.Write("bad.vlp", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'g', 'e'});
    folder_.Write("notes.txt", {'x'});
    const char* names[] = {"a.vlp", "b.vlp", "c.vlp", "d.vlp", "bad.vlp", "", "c.vlp", "a.vlp",
                           "gone.vlp", "notes.txt", "d.vlp", "b.vlp"};
    CDizovProjectView saved;
    saved.SetPageNum(kPages);
    for (int i = 0; i < kPages; ++i) saved.pages[size_t(i)].filename = Wide(names[i % 12]);
    saved.path = folder_.Wide("book.vlps");
    EXPECT_TRUE(saved.Save());
    path_ = saved.path;
  }

  static std::wstring Wide(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

  // Everything a page's facts change, equal in both projects.
  static void ExpectSamePages(const CDizovProjectView& p, const CDizovProjectView& q, const std::string& what) {
    ASSERT_EQ(p.PageNum(), q.PageNum()) << what;
    for (int i = 0; i < p.PageNum(); ++i) {
      const CDizovPage &a = p.pages[size_t(i)], &b = q.pages[size_t(i)];
      EXPECT_EQ(a.filename, b.filename) << what << " page " << i;
      EXPECT_EQ(a.docWidth, b.docWidth) << what << " page " << i;
      EXPECT_EQ(a.docHeight, b.docHeight) << what << " page " << i;
      EXPECT_EQ(a.dpi, b.dpi) << what << " page " << i;
      EXPECT_EQ(a.comic, b.comic) << what << " page " << i;
      EXPECT_EQ(a.comicTemplate.outerWidth, b.comicTemplate.outerWidth) << what << " page " << i;
      EXPECT_EQ(a.comicTemplate.innerHeight, b.comicTemplate.innerHeight) << what << " page " << i;
      EXPECT_EQ(a.comicTemplate.open, b.comicTemplate.open) << what << " page " << i;
      EXPECT_EQ(a.sourceThumb.HasPixels(), b.sourceThumb.HasPixels()) << what << " page " << i;
      EXPECT_EQ(a.thumb.Width(), b.thumb.Width()) << what << " page " << i;
      EXPECT_EQ(a.thumb.Height(), b.thumb.Height()) << what << " page " << i;
      if (a.sourceThumb.HasPixels() && b.sourceThumb.HasPixels()) {
        EXPECT_TRUE(a.sourceThumb.IsSame(&b.sourceThumb)) << what << " page " << i;
        EXPECT_TRUE(a.thumb.IsSame(&b.thumb)) << what << " page " << i;
      }
    }
  }

  static constexpr int kPages = 24;
  TempFolder folder_;
  std::wstring path_;
};

// Pages are read on several threads: the model is the same at every thread limit, and every
// page's facts are what the separate readers give for its file.
TEST_F(ProjectFactsThreads, SameModelAtEveryLimit) {
  CDizovProjectView serial;
  bool serialMissing = false;
  {
    testing_threads::ThreadLimit one(1);
    ASSERT_TRUE(serial.Open(path_, &serialMissing));
  }
  EXPECT_TRUE(serialMissing);
  for (int i = 0; i < kPages; ++i) {
    const CDizovPage& page = serial.pages[size_t(i)];
    EXPECT_EQ(page.Exists(), i % 12 != 5 && i % 12 != 8) << "the missing page is emptied, " << i;
    CVLIDocumentInfo info;
    if (page.Exists() && CDizovFileVLP::OpenDocumentInfo(serial.PagePath(i), &info)) {
      EXPECT_EQ(page.dpi, info.dpi) << i;
      EXPECT_EQ(page.comic, info.comicTemplateCount == 1) << i;
      EXPECT_EQ(page.comicTemplate.outerWidth, info.comicTemplate.outerWidth) << i;
      EXPECT_TRUE(page.sourceThumb.HasPixels()) << i;
    } else {
      EXPECT_EQ(page.dpi, 600) << i;
      EXPECT_FALSE(page.sourceThumb.HasPixels()) << i;
    }
  }
  EXPECT_EQ(serial.pages[3].dpi, 150);
  EXPECT_EQ(serial.pages[3].docHeight, 517);
  EXPECT_TRUE(serial.pages[3].comic);
  EXPECT_FALSE(serial.pages[2].comic) << "two comic objects";
  testing_threads::HandOutEveryBatch handOut;
  for (int limit : {2, 16}) {
    testing_threads::ThreadLimit threads(limit);
    CDizovProjectView p;
    bool missing = false;
    ASSERT_TRUE(p.Open(path_, &missing));
    EXPECT_EQ(missing, serialMissing) << limit;
    ExpectSamePages(p, serial, "limit " + std::to_string(limit));
  }
}

// The test hook of the page reads: page gFactsFailPage throws; with gFactsMeet it first waits
// until the next page has started on another thread, so that a page after the failed one
// provably ran and its effects must be undone.
std::atomic<int> gFactsFailPage{-1};
std::atomic<bool> gFactsMeet{false};
testing_threads::TimedBarrier gFactsBarrier;

void FactsFailHook(int index) {
  const int fail = gFactsFailPage.load();
  if (fail < 0) return;
  if (gFactsMeet.load() && (index == fail || index == fail + 1)) gFactsBarrier.Arrive(std::chrono::seconds(5));
  if (index == fail) throw std::runtime_error("page read failed");
}

// A page that fails with an error ends the reading there, whichever thread reads which page:
// the pages before it have their facts, the later ones keep what they had, and a missing file
// after it is neither reported nor unlinked.
TEST_F(ProjectFactsThreads, AnErrorKeepsTheLaterPagesAsTheyWere) {
  CDizovProjectView whole;
  {
    testing_threads::ThreadLimit one(1);
    ASSERT_TRUE(whole.Open(path_, nullptr));
  }
  testing_threads::HandOutEveryBatch handOut;
  const CDizovProjectView::TThumbnailHook old = CDizovProjectView::SetThumbnailHookForTest(&FactsFailHook);
  for (int limit : {1, 2, 16}) {
    const std::string what = "limit " + std::to_string(limit);
    testing_threads::ThreadLimit threads(limit);
    gFactsMeet = limit > 1;
    gFactsBarrier.Reset(2);
    gFactsFailPage = 7;  // page 8's file is missing
    CDizovProjectView p;
    bool missing = true;
    ASSERT_TRUE(p.Open(path_, &missing)) << what;
    EXPECT_FALSE(missing) << what;
    for (int i = 0; i < kPages; ++i) {
      const CDizovPage& page = p.pages[size_t(i)];
      if (i < 7) {
        EXPECT_EQ(page.docWidth, whole.pages[size_t(i)].docWidth) << what << " page " << i;
        EXPECT_EQ(page.sourceThumb.HasPixels(), whole.pages[size_t(i)].sourceThumb.HasPixels()) << what << " page " << i;
      } else {
        EXPECT_EQ(page.docWidth, 1) << what << " page " << i;
        EXPECT_EQ(page.dpi, 600) << what << " page " << i;
        EXPECT_FALSE(page.comic) << what << " page " << i;
        EXPECT_FALSE(page.sourceThumb.HasPixels()) << what << " page " << i;
      }
    }
    EXPECT_EQ(p.pages[8].filename, L"gone.vlp") << what;

    // A re-read of every page: the pages after the failed one keep their former facts even
    // when their documents changed meanwhile; the error reaches the caller.
    gFactsFailPage = -1;
    ASSERT_TRUE(p.Open(path_, nullptr));
    ASSERT_TRUE(ProjectFactsSave(folder_.Wide("a.vlp"), 50, 60, 96, 0));
    p.pages[10].filename = L"gone2.vlp";
    gFactsBarrier.Reset(2);
    gFactsFailPage = 9;  // page 10's document is missing now
    missing = false;
    EXPECT_THROW(p.UpdateThumbnail(&missing), std::runtime_error) << what;
    gFactsFailPage = -1;
    EXPECT_FALSE(missing) << what;
    EXPECT_EQ(p.pages[7].docWidth, 50) << what;
    EXPECT_EQ(p.pages[7].dpi, 96) << what;
    EXPECT_EQ(p.pages[10].filename, L"gone2.vlp") << what;
    EXPECT_EQ(p.pages[10].docHeight, 517) << what;
    EXPECT_TRUE(p.pages[10].sourceThumb.IsSame(&whole.pages[10].sourceThumb)) << what;
    EXPECT_TRUE(p.pages[10].thumb.IsSame(&whole.pages[10].thumb)) << what;
    EXPECT_EQ(p.pages[19].docWidth, 300) << what;
    ASSERT_TRUE(ProjectFactsSave(folder_.Wide("a.vlp"), 300, 200, 350, 1));
  }
  CDizovProjectView::SetThumbnailHookForTest(old);
}

}  // namespace
}  // namespace kelm
