/*
 * Keeps one list of picture loaders for the process and shows what they return inside a file
 * dialog. Loaders have to be registered before AttachOpenPreview runs, as an empty list leaves
 * that dialog without a pane for good. Once attached, a change of the dialog's current file runs
 * ShowFile, which finds a loader by suffix and displays its image.
 */
#include "platform/open_preview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPixmap>

namespace shim {

namespace {

constexpr int kPaneSide = 200;

std::vector<PreviewFormat>& Formats() {
  static std::vector<PreviewFormat> formats;
  return formats;
}

}  // namespace

void RegisterOpenPreview(const QString& extension, const QString& description, PreviewLoader loader) {
  Formats().push_back({extension, description, std::move(loader)});
}

const std::vector<PreviewFormat>& OpenPreviewFormats() { return Formats(); }

void ClearOpenPreviews() { Formats().clear(); }

QImage OpenPreviewImage(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  for (const PreviewFormat& f : Formats()) {
    // The first match ends the search even when its loader is empty. "a.tar.gz" is looked up as
    // "gz".
    if (suffix.compare(f.extension, Qt::CaseInsensitive) == 0) return f.loader ? f.loader(path) : QImage();
  }
  return QImage();
}

PreviewPane::PreviewPane(QWidget* parent) : QLabel(parent) {
  setFixedSize(kPaneSide, kPaneSide);
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::StyledPanel);
}

void PreviewPane::ShowFile(const QString& path) {
  picture_ = QFileInfo(path).isFile() ? OpenPreviewImage(path) : QImage();
  if (picture_.isNull()) {
    // A folder or an unreadable picture must not leave the previous file's image standing.
    clear();
    return;
  }
  QImage shown = picture_;
  // A 400 x 100 picture becomes 200 x 50.
  if (shown.width() > width() || shown.height() > height()) {
    shown = shown.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  setPixmap(QPixmap::fromImage(shown));
}

PreviewPane* AttachOpenPreview(QFileDialog& dialog) {
  if (Formats().empty()) return nullptr;
  // Has to precede the layout() call below: the grid belongs to the non-native chooser.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* pane = new PreviewPane(&dialog);
  pane->setObjectName(QStringLiteral("PreviewPane"));
  // Qt's own chooser lays itself out on a grid: the pane takes a column of its own at the right.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid != nullptr) {
    // columnCount() is one past the last column index, so nothing already placed is covered.
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
  }
  QObject::connect(&dialog, &QFileDialog::currentChanged, pane, [pane](const QString& path) { pane->ShowFile(path); });
  return pane;
}

}  // namespace shim
