// The messages a progress report handles while its operation holds the canvas input.
#pragma once

class QWidget;

// Processes the pending messages from inside a progress report. While this thread holds the
// canvas input (a fill, a wand or a filter started inside the canvas's input handling), only the
// progress window's own messages run, so that it paints and its Cancel button and Esc work; its
// input goes to its controls alone. Input, painting, close and quit requests meant for every
// other window wait until ReleaseProgressMessages; their timers and socket notifiers fire again
// afterwards, and drags are refused. A canvas repaint run here would wait for the input on this
// very thread, and a click would start a second operation inside the first.
void ProcessProgressMessages(QWidget* progress);

// Queues again, in their order, the messages ProcessProgressMessages held back, and asks the
// windows whose painting waited to paint; they are handled once the event loop runs again.
void ReleaseProgressMessages();
