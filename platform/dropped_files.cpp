/*
 * Turns a drag's URLs into paths in one pass, duplicates kept; null data gives an empty list.
 */
#include "platform/dropped_files.h"

#include <QMimeData>
#include <QUrl>

namespace shim {

std::vector<std::wstring> DroppedLocalFiles(const QMimeData* data) {
  std::vector<std::wstring> paths;
  if (data == nullptr) return paths;
  for (const QUrl& url : data->urls()) {
    // toLocalFile also decodes escapes, so "a%20b" becomes "a b".
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
  }
  return paths;
}

}  // namespace shim
