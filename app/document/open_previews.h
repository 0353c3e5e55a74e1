// The open chooser's previews of our own files: the thumbnail stored in a packed document, a
// whole PNG flattened onto white and the thumbnail resource of a PSD file.
#pragma once

#include <QImage>
#include <QString>

namespace kelm {
class CImage32;
}

// Registers the three loaders with the open chooser (once, at start).
void RegistOpenPicturePreiew();
// The image as a 24-bit picture, bytes blue, green, red; alpha dropped, not blended.
QImage SetCImage32(const kelm::CImage32& image);
// The loaders: a null picture where the file cannot be opened.
QImage LoadVlpPreview(const QString& path);
QImage LoadPngPreview(const QString& path);
QImage LoadPsdPreview(const QString& path);
// A JPEG thumbnail held in memory, for the PSD thumbnail reader.
bool OpenJpegCallback(kelm::CImage32* image, const unsigned char* data, int length);
