// The developer windows' look: the small Tahoma face their designs are laid out in, and the grey
// ground of the test windows that draw their pictures straight onto the form.
#pragma once

class QWidget;

void SetDevWindowFace(QWidget* window, bool greyGround);
