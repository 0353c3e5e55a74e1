/*
 * Loads the interface pictures from Qt resources, single ones by member name and lists by counting
 * up numbered files.
 */
#include "app/windows/form_resource.h"

#include <QString>

#include <array>

namespace {

QImage LoadPicture(const char* name) { return QImage(QStringLiteral(":/pictures/") + QLatin1String(name) + ".png"); }

// Numbering has to start at 0 and run without gaps: with _0, _1 and _3 present the list ends after
// two pictures.
std::vector<QImage> LoadList(const QString& prefix) {
  std::vector<QImage> list;
  for (int i = 0;; ++i) {
    QImage image(QStringLiteral(":/pictures/%1_%2.png").arg(prefix).arg(i));
    if (image.isNull()) break;
    list.push_back(image);
  }
  return list;
}

}  // namespace

std::vector<QImage> ButtonPictures(const char* window, int size) {
  return LoadList(QStringLiteral("%1Button%2").arg(QLatin1String(window)).arg(size));
}

int ButtonPictureSize(double mag) { return mag >= 3.0 ? 48 : mag >= 2.0 ? 32 : 16; }

// Q_INIT_RESOURCE can't be used inside a namespace, so this stays at file scope; the constructor
// calls it before loading anything.
static void RegisterPictures() { Q_INIT_RESOURCE(pictures); }

TFormResource::TFormResource(QWidget* owner) : FormBase(owner) {
  RegisterPictures();
  setWindowTitle(QStringLiteral("FormResource"));
// #N turns the member's name into the file name, so renaming a member means renaming its picture.
#define VELMIO_LOAD_PICTURE(N) N = LoadPicture(#N);
  VELMIO_TOOL_PICTURES(VELMIO_LOAD_PICTURE)
  VELMIO_OTHER_PICTURES(VELMIO_LOAD_PICTURE)
#undef VELMIO_LOAD_PICTURE
  ImageList100 = LoadList(QStringLiteral("ImageList100"));
  ImageList200 = LoadList(QStringLiteral("ImageList200"));
}

const QImage* TFormResource::ToolPicture(int index) const {
#define VELMIO_PICTURE_ADDRESS(N) &N,
  const std::array<const QImage*, 28> pictures = {VELMIO_TOOL_PICTURES(VELMIO_PICTURE_ADDRESS)};
#undef VELMIO_PICTURE_ADDRESS
  return index >= 0 && index < 28 ? pictures[size_t(index)] : nullptr;
}
