// Files dropped on a document window: layers of that window's document, in order, each with its
// own undo step; a PSD and an unreadable file add nothing.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <fstream>

#include "dizov/model/layer.h"
#include "dizov/undo/undo_data.h"
#include "kelm/format/save_png.h"
#include "kelm/image/img_32.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using ChildDrop = MdiFixture;

void ChildDropFiles(QWidget* target, const std::vector<QString>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& p : paths) urls.push_back(QUrl::fromLocalFile(p));
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

std::string ChildDropCaption(TMDIChild* w) {
  const kelm::CUndoData* d = w->ac->Data()->Undo()->NextUndo();
  return d != nullptr ? d->name : std::string();
}

TEST_F(ChildDrop, FilesBecomeLayersOfTheWindowTheyAreDroppedOn) {
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/落とした絵-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  // Two pictures of different colours, a PSD (never added here) and a file no decoder reads.
  std::vector<QString> files;
  for (uint32_t colour : {0xFF2030C0u, 0xFF10A040u}) {
    kelm::CImage32 img(20, 10);
    std::fill_n(img.Pixels(), 20 * 10, kelm::TBpp32::FromValue(colour));
    files.push_back(dir.filePath(QStringLiteral("絵%1.png").arg(files.size())));
    ASSERT_TRUE(kelm::SavePng32(files.back().toStdWString(), &img, nullptr, nullptr));
  }
  const QString psd = dir.filePath(QStringLiteral("a.psd"));
  ASSERT_TRUE(QFile::copy(files[0], psd));
  const QString broken = dir.filePath(QStringLiteral("broken.png"));
  std::ofstream(broken.toStdString()) << "not a picture";

  TMDIChild* a = NewDoc(64, 48);
  TMDIChild* b = NewDoc(64, 48);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  ASSERT_EQ(MainForm->AC(), b);
  const int before = a->ac->Core()->LayerNum();
  ChildDropFiles(a, {files[0], psd, broken, files[1]});
  // The window dropped on takes the layers and becomes the active one; the other is untouched.
  EXPECT_EQ(MainForm->AC(), a);
  EXPECT_EQ(b->ac->Core()->LayerNum(), before);
  EXPECT_EQ(b->ac->Data()->Undo()->count, 0);
  kelm::CDizovEngine* e = a->ac->Core();
  ASSERT_EQ(e->LayerNum(), before + 2);
  EXPECT_EQ(a->ac->Data()->Undo()->count, 2);
  EXPECT_EQ(ChildDropCaption(a), "Add 32bpp Image");
  EXPECT_EQ(e->LayerAt(before)->img32.PixelGet(0, 0).Value(), 0xFF2030C0u);
  EXPECT_EQ(e->LayerAt(before + 1)->img32.PixelGet(19, 9).Value(), 0xFF10A040u);
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(e->LayerNum(), before + 1);
}

}  // namespace
}  // namespace app_test
