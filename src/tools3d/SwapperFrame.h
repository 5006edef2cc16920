#pragma once
// SwapperFrame: what the texture swapper and the colour swapper share: the
// 3D preview `view`, the list `ListBox1`, the menu bar TSwapMenu, opening a
// 3DMF file into the whole text m3DMF, showing it (Use3DMF), saving it,
// closing (with a save prompt while the text has unsaved changes), menu
// enabling and the preview keys.
//
// Opening reads and checks the whole file first: a file that cannot be read
// or gives no model changes nothing but shows why. A change that the 3D
// layer cannot read is not made (Use3DMF answers false and keeps the old
// text and model).

#include <QListWidget>
#include <QMainWindow>
#include <functional>

#include "platform/widgets/SavePrompt.h"
#include "platform/3d/Ozi3DSpace.h"
#include "platform/widgets/StaticText.h"
#include "tools3d/SwapModel.h"
#include "tools3d/TSwapMenu.h"

class SwapperFrame : public QMainWindow {
  Q_OBJECT
public:
  ~SwapperFrame() override;

  Ozi3DSpace* view = nullptr;
  QListWidget* ListBox1 = nullptr;
  Widgets::StaticText* StaticText1 = nullptr;  // hidden: name of the last opened file
  QString modelFolder;                          // where that file is; Save 3DMF proposes it
  TSwapMenu* menu = nullptr;
  class LockedArea* content = nullptr;  // holds the controls, locked to its edges

  QByteArray m3DMF;          // the whole text; exactly what Save 3DMF writes
  Object3DRef mObj;          // the model shown, built from m3DMF
  bool didOpen = false;      // a file was opened and its model shown
  bool changed = false;      // m3DMF differs from the file last opened or saved

  // The window's own title without a file name.
  virtual QString baseTitle() const = 0;

  // "Open 3DMF": asks for a file and opens it.
  void _mnuOpen_Action();
  // Opens the file; false (with a message) when it changed nothing.
  bool Initialize(const QString& path);
  // Puts the text into the window and shows its model; when the text gives
  // no model, keeps the old text and model and answers false.
  bool Use3DMF(const QByteArray& text);
  // "Save 3DMF": asks for a file and writes m3DMF; true when written.
  bool _mnuSave_Action();
  // Writes m3DMF to path; false with a message when the file was not written.
  bool SaveTo(const QString& path);
  void _mnuClose_Action();
  void Event_EnableMenuItems();
  bool Event_KeyDown(const QString& key);

  // Tests answer the dialogs here: the chosen path, empty for Cancel.
  static inline std::function<QString()> chooseOpenFile;
  static inline std::function<QString(const QString& proposedPath)> chooseSaveFile;
  using SaveAnswer = Widgets::SaveAnswer;
  static inline std::function<SaveAnswer()> savePromptHook;

protected:
  SwapperFrame();
  // Lays out the shared controls; the two windows differ in these.
  void buildFrame(const QSize& size, const QRect& listBox, const QRect& nameLabel);
  // Fills the list and the window's array from m3DMF (FindTextures /
  // FindColors).
  virtual void FindItems() = 0;
  virtual void ClearItems() = 0;
  // Copy and Paste are the texture swapper's alone.
  virtual bool editEnabled() const { return false; }
  // Applies a replacement text, keeping the model's placement; false (and
  // a message) when the 3D layer cannot read the new text.
  bool ApplyChange(const QByteArray& text);
  // The window has agreed to close: the next use makes a fresh one at once,
  // while this one is deleted when control returns to the event loop.
  virtual void Event_Close() = 0;

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  SaveAnswer askToSave();
  void show3DMF(const QByteArray& text, const Object3DRef& model);
  void Event_Open();
};
