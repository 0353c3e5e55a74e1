// Picture previews in the open chooser: loaders registered by file extension draw the chosen
// file into a pane beside the file list. A chooser showing the pane is Qt's own (non-native)
// one, since a native chooser cannot host it.
#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

#include <functional>
#include <vector>

class QFileDialog;

namespace shim {

// The picture of a file, or a null image when it shows nothing.
using PreviewLoader = std::function<QImage(const QString& path)>;

struct PreviewFormat {
  QString extension;  // without the dot, compared without case
  QString description;
  PreviewLoader loader;
};

// Registered loaders in their order; a later one for the same extension is not consulted.
void RegisterOpenPreview(const QString& extension, const QString& description, PreviewLoader loader);
const std::vector<PreviewFormat>& OpenPreviewFormats();
void ClearOpenPreviews();
// The picture of a file through the first loader of its extension; null without one.
QImage OpenPreviewImage(const QString& path);

// The pane: the picture scaled down into its area with its aspect ratio kept, never enlarged.
class PreviewPane : public QLabel {
 public:
  explicit PreviewPane(QWidget* parent);
  void ShowFile(const QString& path);
  // The picture last loaded, unscaled.
  const QImage& Picture() const { return picture_; }

 private:
  QImage picture_;
};

// Makes the chooser non-native and adds a pane that follows its current file; null (chooser
// untouched) while no loader is registered.
PreviewPane* AttachOpenPreview(QFileDialog& dialog);

}  // namespace shim
