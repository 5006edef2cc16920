#pragma once
// Which menu items are available, as a plain function of the document state.
// The palette's menu pass (Window1::Event_EnableMenuItems) fills a State from
// its flags and applies the result to the bar; nothing else decides it.

#include <QHash>
#include <QString>

namespace MenuEnabling {

struct State {
  bool running = false;            // Window1::ThreadIsRunning
  bool canOpen = true;             // Window1::CanOpen
  bool canSave = false;            // Window1::CanSave
  bool document = false;           // Window1::OpenedPict
  int code = 0;                    // Window1::RadioIndex
  bool didDrag = false;
  bool haveSavedSelection = false;
  bool haveLastSelection = false;
  bool zoomedIn = false;
  bool convertButtonEnabled = false;  // PushButton1 enabled
  bool convertCaptionIsCancel = false;  // PushButton1 reads "Cancel"
  bool in3D = false;               // Module1::IsIn3DMode
  bool drawing = false;            // Module1::LineToolMode > 0
  bool disableUndo = false;
  bool disableRevert = false;
  bool modified = false;           // the picture window's modified flag (read only with a document)
  bool exportAvailable = true;     // the platform's picture export can run
  bool operator==(const State&) const = default;
};

// The enabled state of every entry of the bar that carries a state: the six
// menu titles, the three submenu titles and every command item (separators
// left out), by item name.
QHash<QString, bool> compute(const State& state);

}  // namespace MenuEnabling
