/*
 * Sets an 11-pixel font and, only when greyGround is set, a mid-grey Window colour that auto-fill
 * makes Qt paint behind the contents.
 */
#include "app/dev/dev_window_face.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

void SetDevWindowFace(QWidget* window, bool greyGround) {
  QFont face(QStringLiteral("Tahoma"));
  face.setPixelSize(11);
  window->setFont(face);
  if (!greyGround) return;
  QPalette grey = window->palette();
  grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  window->setPalette(grey);
  window->setAutoFillBackground(true);
}
