#pragma once
// tdViewer, "3DMF Viewer": one model in front of a sky, moved and turned by
// held keys while the viewer is the active window, swayed to and fro by
// Timer2, with a turning logo box (Timer3) while it shows no model. Its
// menu bar MenuBar2 opens a 3DMF or picture file as the model, saves the
// view as PICT, hands the view to the palette as a new document and
// switches rotation, step size, wire frame, sky and background colour.
//
// Opened from the 3D Shapes page's "3DMF Viewer" button (Module1::
// UseStored3DMF set), it shows the shape model Module1::Stored3DMF, and
// closing it shows the shape window again if that is still open.
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <optional>

#include "platform/3d/Ozi3DSpace.h"
#include "platform/widgets/LittleArrows.h"
#include "platform/widgets/StaticText.h"
#include "tools3d/MenuBar2.h"

class tdViewer : public QMainWindow {
  Q_OBJECT
public:
  static tdViewer* instance();
  static tdViewer* existing();
  ~tdViewer() override;
  // Shows the viewer (creating it when none is open) and brings it to the front.
  static void Show();

  Ozi3DSpace* view = nullptr;
  Widgets::StaticText *StaticText1 = nullptr, *StaticText2 = nullptr, *st3 = nullptr, *StaticText3 = nullptr,
                      *StaticText4 = nullptr;
  Widgets::LittleArrows *LittleArrows1 = nullptr, *LittleArrows2 = nullptr;
  QTimer *Timer1 = nullptr, *Timer2 = nullptr, *Timer3 = nullptr;
  MenuBar2* menu = nullptr;

  Object3DRef ob;       // the model the keys and the sway act on
  Object3DRef clouds2;  // the sky
  Object3DRef ob2;      // the logo box
  bool doupdate = false;
  int count = 0;        // sway counter, -50 .. 50
  QString modelFolder;  // where the model loaded last came from; Save Picture proposes it

  void Event_Open();
  void Event_Close();
  void Timer1_Action();
  void Timer2_Action();
  void Timer3_Action();
  void LittleArrows1_Up();
  void LittleArrows1_Down();
  void LittleArrows2_Up();
  void LittleArrows2_Down();

  void Event_EnableMenuItems();
  void _FileLoad3DMF_Action();
  // Opens a 3DMF or picture file as the model; false (with a message, the
  // scene unchanged) when it is neither. The message of a file that begins
  // as a 3DMF file gives the reader's reason, as the swappers do.
  bool LoadModel(const QString& path);
  void _mnuCreateNew_Action();
  void _mnuSavePict_Action();
  // Writes the view as drawn now to path as PICT; false with a message.
  bool SaveViewAs(const QString& path);
  void _mnuCloseViewer_Action();
  void _OptionsToggleAutoRotate_Action();
  void _mnuIncSize_Action();
  void _OptionsToggleWireframe_Action();
  void _mnuToggleBackground_Action();
  void _mnuSetBackgroundColor_Action();

  // Held keys act only while this is true (the viewer is the active window).
  bool keysReachViewer() const;

  // Tests answer the dialogs here (empty: cancelled; nothing: cancelled).
  static inline std::function<QString()> chooseOpenFile;
  static inline std::function<QString(const QString& proposedPath)> chooseSaveFile;
  static inline std::function<std::optional<QColor>(const QColor& start)> chooseColorHook;
  // Tests: when set, answers keysReachViewer.
  static inline std::function<bool()> activeHook;

protected:
  tdViewer();
  void closeEvent(class QCloseEvent* event) override;

private:
  void redraw();
  void showModel(const Object3DRef& model);
  bool largeSteps_ = true;
};
