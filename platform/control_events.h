// The control events the option windows hang their handlers on, with the old toolkit's meaning:
// a check box's or radio button's click also fires when code changes its state, a combo box's
// select only when the user chooses an item, and an edit's key-up after a key was released in
// it (unless a hook takes the key to the window first). A paint box's mouse handlers get every
// button's press, every move (tracked or not) and every release, at the point in its pixels.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace shim {

void OnClick(QAbstractButton* button, std::function<void()> handler);
void OnSelect(QComboBox* box, std::function<void()> handler);
// The key code is the program's virtual key of the released key.
void OnKeyUp(QWidget* control, std::function<void(uint16_t)> handler);

struct MouseHandlers {
  std::function<void(int x, int y)> down, move, up;
};
void OnMouse(QWidget* box, MouseHandlers handlers);

}  // namespace shim
