// Places top-level windows by their outer frame: the rectangle the window manager draws,
// title bar and borders included, which is what the settings store and the placement rules mean.
//
// Qt places a window by its client area, and learns what the manager adds around it only once
// the manager has framed the window, after it is mapped. A window placed before that would take
// the outer rectangle as its client's and grow by the decoration at every start. So the outer
// rectangle asked for is kept with the window until it is framed: before the map the client is
// put inside it by the best decoration known (the window's own from an earlier framing, the
// manager's answer to a request for the extents it will give, else the owner frame's), and once
// the manager has framed it the client is put right by the real one. Until then the window
// reports the outer rectangle it asked for.
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>
#include <vector>

class QWidget;

namespace shim {

// The outer frame of a top-level window: as asked for while the manager has not framed it yet,
// else as it is. A child widget's own geometry.
QRect OuterGeometry(const QWidget* window);

// Places a top-level window so that its outer frame covers `outer`, now or once it is framed.
// A child widget is simply moved and sized.
void SetOuterGeometry(QWidget* window, const QRect& outer);

// What the window manager adds around the window's client area: its own frame's once framed,
// the extents the manager says it will give, or the owner frame's as the estimate; none without
// a manager or for a window without a frame.
QMargins DecorationOf(const QWidget* window);

// The client rectangle whose frame, by DecorationOf, covers `outer`.
QRect ClientForOuter(const QWidget* window, const QRect& outer);

// Whether DecorationOf is the decoration the window will have, not a guess: it is framed, or
// the manager said what it will give, or no manager frames windows on this display.
bool DecorationKnown(const QWidget* window);

// Runs `then` once every one of the windows is shown, framed by the window manager and at the
// place it was asked for; never when `limitMs` goes by first.
void WhenFramed(const std::vector<QWidget*>& windows, std::function<void()> then, int limitMs = 5000);

}  // namespace shim
