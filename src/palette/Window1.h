#pragma once
// Window1: the control palette, the program's main window, and the owner of
// the document state every other window reads and writes.
//
// Its methods are implemented by the subsystem each belongs to:
//   src/palette/   layout, opening, settings, closing, menus, help
//   src/picture/   document commands (mSave, OpenThisDoc, CreateThisPicture, ...)
//   src/effects/   chooser, Convert, interface enabling, gel buttons
//   src/shapes3d/  3D shapes and the six-sided cube
//   src/deform/    the deform editor's Convert step
//   src/flag/      the animated flag's page and Convert step
//   src/tools3d/   the 3DMF viewer and swappers' commands

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

#include "platform/widgets/BevelButton.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ColorRectangle.h"
#include "platform/widgets/PagePanel.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/StaticText.h"

#include "palette/MenuEnabling.h"
#include "picture/SelectionClass.h"
#include "platform/NextPassCall.h"
#include "platform/Picture.h"
#include "platform/Watched.h"

class ConvertThread;
class Menu;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QShowEvent;
class QUrl;
namespace PaletteSettings { struct Values; }
class QPainter;
struct GelButtonSettings;
struct StereogramSettings;
struct EffectRun;

class Window1 : public QMainWindow {
  Q_OBJECT
public:
  // The one palette, created on first use.
  static Window1* instance();
  // The palette if it exists, else null (never creates it).
  static Window1* existing();
  ~Window1() override;

  // ---- Document state -------------------------------------------------
  // The fields the Convert button's rule reads are Watched: a change runs
  // Timer1_Action at the next pass of the event loop (documentStateChanged).
  Watched<bool> CanApply;         // a selection was drawn: the effect may be applied
  bool CanOpen = false;           // Open Picture may be enabled
  bool CanSave = false;           // the picture changed: Save/Export may be enabled
  Picture OPict;                  // the document, 32 bits; null while none is open
  QString LastName;               // the document's name for the save dialogs
  QString documentFolder;         // where it was opened from or saved to; empty for a picture made here
  ConvertThread* myThread = nullptr;
  bool ThreadIsRunning = false;
  Watched<int> RadioIndex;        // the chosen effect code 0..15
  Watched<bool> OpenedPict;       // a document is open
  Watched<Picture> tileCanvas;    // the stereogram's background tile
  Watched<bool> didDrag;          // a selection exists on the picture
  bool HaveSavedSelection = false;
  Selection SavedSelection;       // picture coordinates
  Watched<Picture> g2Canvas;      // preview of the second frame
  Picture unZoomedopict;          // the picture before Zoom In
  Watched<bool> ZoomedIn;
  int ShapeIndex = 0;             // 0 cube, 1 sphere, 2 cone, 3 cylinder, 4 second sphere
  bool didPixMap = false;
  bool panelbug = false;          // guards a swatch's colour picker against reopening
  Selection lastSelection;        // picture coordinates
  bool HaveLastSelection = false;
  bool newCreateNew = false;      // the New Picture dialog produced pNewTemp
  Picture pNewTemp;
  std::array<Picture, 6> p6SideCube;
  int side6mnuIndex = 0;
  bool HitCancel = false;         // Cancel was chosen in the save prompt
  bool newPictureFlag = false;    // open New Picture on its text tab
  Watched<Picture> g15Canvas;     // preview of the depth map

  // ---- Picture view and selection (src/picture/Window1*.cpp) ------------
  // Document commands (Window1Document.cpp). CreateThisPicture makes a
  // 32-bit copy of p the document and shows the picture window;
  // OpenThisDoc reads a picture file on a worker (an empty path opens
  // nothing) and, only once it was read as a picture, closes an open
  // document (asking about unsaved changes) and makes the picture the
  // document; a file that is no picture changes nothing but the message;
  // CreateNewPicture runs the New Picture dialog; mSave writes the
  // document as a 24-bit PICT and answers whether it was written.
  void CreateThisPicture(const Picture& p);
  void OpenThisDoc(const QString& path);
  void CreateNewPicture();
  bool mSave();
  // The open document closes with its picture window, which asks about
  // unsaved changes first; false when it stays open (Cancel in the save
  // prompt, a failed save). HitCancel tells whether Cancel was chosen.
  bool CloseDocument();
  void mUndo();
  Q_INVOKABLE void _mnuNew_Action();
  Q_INVOKABLE void _mnuOpen_Action();
  Q_INVOKABLE void _mnuSave_Action();
  Q_INVOKABLE void _mnuExport_Action();
  Q_INVOKABLE void _mnuPrint_Action();
  Q_INVOKABLE void _mnuRevert_Action();
  Q_INVOKABLE void _mnuUndo_Action();
  // Crop, copy and zoom (Window1Edit.cpp).
  Q_INVOKABLE void _mnuCrop_Action();
  Q_INVOKABLE void _mnuCopy_Action();
  Q_INVOKABLE void _mnuZoomIn_Action();
  Q_INVOKABLE void _mnuZoomOut_Action();
  // Selection commands and tools (Window1Selection.cpp).
  // bindSelectionTools connects BevelButton2..4 and PushButton19 to their
  // handlers; it runs when the palette first shows and when a picture
  // window opens.
  void bindSelectionTools();
  void mSelectAll();
  Q_INVOKABLE void _mnuSelectAll_Action();
  Q_INVOKABLE void _mnuDeselect_Action();
  Q_INVOKABLE void _mnuSaveSelection_Action();
  Q_INVOKABLE void _mnuRestoreSelection_Action();
  Q_INVOKABLE void _mnuRestoreLast_Action();
  void PushButton19_Action();
  void BevelButton2_Action();
  void BevelButton3_Action();
  void BevelButton4_Action();
  // Keys typed in the palette: in 3D mode to Module1::Movement3D, else the
  // picture window's arrow and click-polygon keys. The picture window
  // routes the palette's unhandled key presses here itself.
  bool Event_KeyDown(const QString& key);

  // ---- Controls ---------------------------------------------------------
  // Created by the constructor (src/palette/Window1Layout*.cpp) and never
  // destroyed before the palette. Control arrays are std::arrays indexed as
  // documented (Canvas4[0..5], RadioButton1[0..1], Label[0]).
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5,
      *GroupBox6, *GroupBox7, *GroupBox8, *GroupBox9, *GroupBox10;
  Widgets::PagePanel *PagePanel1, *PagePanel2;

  // BevelButton1 is the effect chooser (menu rows); 2 to 4 the sticky
  // selection tools; RS and TT sticky stereogram patterns; 5 a push button.
  Widgets::BevelButton *BevelButton1, *BevelButton2, *BevelButton3, *BevelButton4,
      *BevelButton5, *BevelButtonRS, *BevelButtonTT;

  QPushButton *PushButton1, *PushButton2, *PushButton3, *PushButton4, *PushButton5,
      *PushButton6, *PushButton7, *PushButton8, *PushButton9, *PushButton10,
      *PushButton11, *PushButton12, *PushButton13, *PushButton14, *PushButton15,
      *PushButton16, *PushButton17, *PushButton18, *PushButton19, *PushButton20,
      *PushButton21, *PushButton22, *PushButton23, *PushButton24, *PushButton25,
      *PushButton26, *PushButton27, *PushButton28, *PushButton29, *PushButton30,
      *PushButton31, *PushBtnDoIt, *PushBtnApply, *PushBtnApply1,
      *btnNewTextPicture, *btnNewTextPicture1;

  Widgets::StaticText *StaticText1, *StaticText2, *StaticText3, *StaticText4,
      *StaticText5, *StaticText6, *StaticText7, *StaticText8, *StaticText9,
      *StaticText10, *StaticText11, *StaticText12, *StaticText13, *StaticText14,
      *StaticText15, *StaticText16, *StaticText17, *StaticText18, *StaticText19,
      *StaticText20, *StaticText21, *StaticText22, *StaticText23, *StaticText24,
      *StaticText25, *StaticText26, *StaticText27, *StaticText28, *StaticText29,
      *StaticText30, *StaticText31, *StaticText32, *StaticText33, *StaticText34,
      *StaticText35, *StaticText36, *StaticText37, *StaticText38, *StaticText39,
      *StaticText40, *StaticText41, *StaticText42, *StaticText43, *StaticText44,
      *StaticText45, *StaticText46, *StaticText47, *StaticText48, *StaticText49,
      *StaticText50, *StaticText51, *StaticText52, *StaticText53, *StaticText54,
      *StaticText55, *StaticText56, *StaticText57, *StaticText58, *StaticText59,
      *StaticText60, *StaticText61, *StaticText62, *StaticText63, *StaticText64,
      *StaticText65, *StaticText66, *StaticText67, *StaticText68, *st2;
  std::array<Widgets::StaticText*, 1> Label;

  QLineEdit *EditField1, *EditField2, *EditField3, *EditField4, *EditField5, *EditField6;

  QSlider *Slider1, *Slider2, *Slider3, *Slider4, *Slider5, *Slider6, *Slider7,
      *Slider8, *Slider9, *Slider10, *Slider11, *Slider12, *Slider13, *Slider14,
      *Slider15, *Slider16, *Slider17, *Slider18, *Slider19, *Slider20, *Slider21,
      *Slider22, *Slider23, *Slider24, *Slider25, *Slider26, *Slider27, *Slider28,
      *Slider29, *Slider1z;

  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6,
      *CheckBox7, *CheckBox8, *CheckBox9, *CheckBox10;
  std::array<QRadioButton*, 2> RadioButton1;
  QComboBox *PopupMenu1, *PopupMenu2, *PopupMenu3, *PopupMenu4, *PopupMenu5;

  // Colour swatches (a fill inside a 1-pixel black border).
  Widgets::ColorRectangle *Rectangle1, *Rectangle2, *Rectangle3, *Rectangle4,
      *Rectangle5, *Rectangle6, *Rectangle7, *Rectangle8, *Rectangle9,
      *Rectangle10, *Rectangle11, *Rectangle12, *Rectangle13, *Rectangle14,
      *Rectangle15, *Rectangle16;

  // Canvas1 the stereogram tile well, Canvas2 the help icon, Canvas3 the
  // small logo, Canvas4 the six cube faces.
  Widgets::Canvas *Canvas1, *Canvas2, *Canvas3, *G2Preview, *G15Preview;
  std::array<Widgets::Canvas*, 6> Canvas4;

  QFrame *Separator1, *Separator2, *Separator3;
  Widgets::ProgressBar* PBar;
  QListWidget* ListBox1;
  // Timer1 runs Timer1_Action once, at the next pass of the event loop
  // after something its rule reads changed; nothing runs while nothing
  // changes. Timer2 is the colour swatches' one-shot guard.
  NextPassCall* Timer1;
  QTimer* Timer2;
  QMenu* ContextualMenu1;

  // ---- Window -------------------------------------------------------------
  // The content area (below the menu bar), in the palette's window
  // coordinates: Width and Height are what the effect layouts set.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void setLeft(int left);
  void setTop(int top);
  // Each runs Event_Resized when the size changes.
  void setWidth(int width);
  void setHeight(int height);

  // ---- Handlers of the layout ------------------------------------------
  // Keeps the progress row in shape when the palette's size changes.
  void Event_Resized();
  // Draws the small logo.
  void Canvas3_Paint(QPainter& graphics);

  // ---- Files given to the program (src/picture/Window1GivenFiles.cpp) ------
  // A file named on the command line, dropped on the palette or the picture
  // window, or handed over by a second start. A 3DMF model opens in the
  // 3DMF viewer. Anything else opens as Open Picture opens it: read first,
  // and only a picture makes the open document's window close (asking
  // about unsaved changes: Cancel keeps the document and opens nothing);
  // not while a conversion runs or a 3D window stands in the picture
  // window's place (a message says so).
  void OpenGivenFile(const QString& path);
  // The message that says why no picture may replace the document now (a
  // 3D window stands in the picture window's place, a conversion runs);
  // empty when one may.
  QString whyNoPictureMayReplaceTheDocument() const;
  // The drag and drop handlers of the palette and the picture window: a drag
  // that carries a local file is taken, and the first such file dropped
  // opens (OpenGivenFile, once the drop has ended).
  static void GivenFileDrag(QDropEvent* event);
  static void GivenFileDrop(QDropEvent* event);

  // ---- Opening, settings, closing (src/palette/Window1Open.cpp,
  //      Window1Settings.cpp, Window1Close.cpp) -------------------------------
  // The open step: runs once, when the palette is first shown after start-up
  // made the preferences object (shown without one, it keeps its bare layout).
  void Event_Open();
  // True keeps the palette open (the user cancelled the picture's save prompt,
  // or a save failed); appQuitting is not used.
  bool Event_CancelClose(bool appQuitting);
  // Stops a running conversion, writes the settings, closes the hidden 3D
  // window and quits the application.
  void Event_Close();
  // Ends the program as Quit does, without a question: the session asked
  // (a signal), and nobody is there to answer, so unsaved changes to the
  // picture are given up. A running conversion stops, queued saves end.
  void EndWithoutQuestions();
  bool endingWithoutQuestions = false;
  // Restores every palette setting from Module1::myINI (the chooser's row
  // first, then its layout, then the other sections), and the "Prefs"
  // switches into Module1.
  void ReadSettings();
  // Writes every palette setting to Module1::myINI.
  void WriteSettings();

  // ---- Menus (src/palette/Window1Menus.cpp, MenuBar.h) ---------------------
  // The palette's menu bar: attached when the palette opens or an item is
  // first bound; null before.
  Menu* MainMenu() const;
  // Binds the menu item named itemName to a palette handler and shows it.
  // Items that no handler is bound to stay hidden. A handler declared
  // Q_INVOKABLE with the item's name between "_" and "_Action"
  // (Q_INVOKABLE void _mnuOpen_Action();) is bound by name when the palette
  // opens, without a call.
  void bindMenu(const char* itemName, void (Window1::*handler)());
  // The menu pass: sets every item's enabled state from the document state.
  // Runs before a menu opens and whenever that state changes.
  void Event_EnableMenuItems();
  // The state the menu pass reads.
  MenuEnabling::State menuState() const;
  // The Convert button, "Select All" and "New Text Picture" from the
  // document state, then the menu pass if the bar lags behind that state.
  // Run by Timer1 after a change and before a key is matched to a shortcut.
  void Timer1_Action();
  // Something Timer1_Action reads changed (a Watched field does this
  // itself; the picture window's modified flag, the window's coming and
  // going): the buttons follow at the next pass of the event loop.
  void documentStateChanged();
  // PushButton1's caption, "Convert" or "Cancel": every change goes
  // through here, so that the button's state follows it.
  void setConvertCaption(const QString& caption);
  // Tests: when set, the picture window's modified flag is read from here.
  std::function<bool()> pictureModified;

  // ---- Window commands and help (src/palette/Window1Menus.cpp,
  //      Window1Help.cpp) ------------------------------------------------------
  void _mnuAbout_Action();
  void _mnuFind3D_Action();
  void _mnuShowSamplesFolder_Action();
  void _mnuOpenHelpPDF_Action();
  void _mnuHelp_Action();
  // The picture dialogs, shown modally (src/dialogs/Window1Dialogs.cpp) and
  // the iPhoto import (src/iphoto/Window1iPhoto.cpp).
  Q_INVOKABLE void _mnuImageSize_Action();
  Q_INVOKABLE void _mnuPrefs_Action();
  Q_INVOKABLE void _mnuiPhoto_Action();
  // Opens the help page of Module1::HelpIndex (-1 index, else an effect code).
  void LaunchHelp();
  // The page of a help topic (-1 the index page, else an effect code).
  static QString helpPageForTopic(int topic);
  bool Canvas2_MouseDown(int x, int y);
  void Canvas2_MouseUp(int x, int y);
  void Canvas2_MouseEnter();
  // The folder that holds the program, where help, samples and help PDF are
  // looked for (DataFolder); tests point it elsewhere. Empty: the
  // executable's folder.
  static inline QString programFolder;

  // ---- Effect chooser and its settings (src/effects/Window1Chooser.cpp) ----
  // Maps the chooser's row to RadioIndex and lays the palette out for it.
  void DoBevelButtonChange();
  void BevelButton1_Action();
  // Shows the options page of the Miscellaneous filter chosen in PopupMenu2.
  void DoMiscChange();
  void PopupMenu2_Change();
  // The four drop-shadow fields hold values in their ranges.
  bool Check4ValidDropShadow();
  // Drop shadow "Reset".
  void PushButton3_Action();
  // Clears panelbug after a guarded swatch's colour dialog.
  void Timer2_Action();
  // The Fill and Gradient swatches: a guarded colour choice.
  bool Rectangle6_MouseDown(int x, int y);
  bool Rectangle7_MouseDown(int x, int y);
  bool Rectangle8_MouseDown(int x, int y);
  // Tests: when set, asks for a colour instead of the colour dialog
  // (start colour in, chosen colour out; nullopt for Cancel).
  static inline std::function<std::optional<QColor>(const QColor& start)> colorDialogHook;
  // Filter menu commands: each sets the chooser (and the filter or turn).
  void _mnu1Frame_Action();
  void _mnu2Frame_Action();
  void _mnuFaux_Action();
  void _mnuStereo_Action();
  void _mnu3DShape_Action();
  void _mnu3DDeform_Action();
  void _mnu3DText_Action();
  void _mnuEmboss_Action();
  void _mnuDropShadow_Action();
  void _mnuBlur_Action();
  void _mnuSharpen_Action();
  void _mnuMosaic_Action();
  void _mnuDiffuse_Action();
  void _mnuNeon_Action();
  void _mnuInvert_Action();
  void _mnuGrey_Action();
  void _mnuFill_Action();
  void _mnuGrad_Action();
  void _mnuCW90_Action();
  void _mnuCW180_Action();
  void _mnuCCW90_Action();
  void _mnuFlipHorz_Action();
  void _mnuFlipVert_Action();
  void _mnuFlag_Action();
  void _mnuBWCutout_Action();
  void _mnuGelButton_Action();
  void _mnu6Side_Action();

  // ---- Convert and the gel button page (src/effects/Window1Convert.cpp,
  //      Window1Gel.cpp) --------------------------------------------------------
  // Starts the chosen effect: the conversion thread for the 2D effects.
  // Does nothing while PushButton1 is disabled or a run is still ending.
  void Convert();
  // "Convert" runs Convert; "Cancel" raises the thread's ExitNow and
  // returns the button to "Convert" at once.
  void PushButton1_Action();
  Q_INVOKABLE void _mnuApply_Action();
  // The end of a thread run, on the event loop (src/effects/Window1ConvertEnd.cpp):
  // the result into the document (or the document back after a cancel),
  // the picture window refit to a turned canvas, the palette reset.
  void ConvertThread_Ended();
  // The chooser and the settings groups off for a thread run, and back on.
  void DisableInterface();
  void EnableInterface();
  // The Gel Button page's settings.
  GelButtonSettings gelButtonSettings() const;
  // With a target: the document, then the button at (Slider25, Slider26),
  // drawn into it. Without: redraws the preview on the picture view.
  void DrawButton(Picture* target = nullptr);
  // Draws the caption onto the button picture and returns it.
  Picture& DrawButtonText(Picture& button);
  // The Gel Button page's change handlers: each redraws the preview.
  void Slider15_ValueChanged();
  void Slider16_ValueChanged();
  void Slider17_ValueChanged();
  void Slider18_ValueChanged();
  void Slider19_ValueChanged();
  void Slider20_ValueChanged();
  void Slider21_ValueChanged();
  void Slider22_ValueChanged();
  void Slider23_ValueChanged();
  void Slider24_ValueChanged();
  void Slider25_ValueChanged();
  void Slider26_ValueChanged();
  void PopupMenu4_Change();
  void PopupMenu5_Change();
  void CheckBox6_Action();
  void CheckBox7_Action();
  void EditField6_TextChange();
  // The button and caption colour swatches: a click opens the colour dialog.
  bool Rectangle11_MouseDown(int x, int y);
  void Rectangle11_MouseUp(int x, int y);
  bool Rectangle12_MouseDown(int x, int y);
  void Rectangle12_MouseUp(int x, int y);

  // ---- Second frame, depth map and offsets (src/stereo/Window1SecondPictures.cpp)
  // Connects the "3D Glasses - 2 Frame" group, the depth-map page and the
  // offset sliders to the handlers below (run by the palette's constructor).
  void bindSecondPictureHandlers();
  // "Load Second Frame" and "Clear Second Frame".
  void PushButton5_Action();
  void PushButton6_Action();
  void G2Preview_Paint(QPainter& graphics);
  // A click on the preview or on "Click to View" shows the loaded picture
  // at full size in frmPictDisplay; the answer is always false.
  bool G2Preview_MouseDown(int x, int y);
  bool StaticText13_MouseDown(int x, int y);
  // "Load Depthmap" and "Clear Depthmap".
  void PushButton29_Action();
  void PushButton30_Action();
  void G15Preview_Paint(QPainter& graphics);
  bool G15Preview_MouseDown(int x, int y);
  bool StaticText66_MouseDown(int x, int y);
  // Each writes its slider's value into its label.
  void Slider1_ValueChanged();
  void Slider2_ValueChanged();
  void Slider29_ValueChanged();
  // Tests: when set, the two loaders take their file from here (empty:
  // cancelled) instead of the open dialog.
  static inline std::function<QString()> chooseSecondPictureFile;
  // Makes `frame` the loaded second frame: its full-size copy, thumbnail and
  // the Clear and "Click to View" controls (Load Second Frame and the batch).
  void setSecondFrame(const Picture& frame);
  // "Folder": converts a folder of frames pair by pair (src/stereo/FolderBatch.h).
  void PushButton31_Action();
  // Tests: when set, "Folder" takes the chosen file of the folder from here
  // (empty: cancelled) instead of the open dialog.
  static inline std::function<QString()> chooseBatchFile;
  // The stereo-pair viewers (src/stereo/Window1StereoViewers.cpp): the dual
  // viewer opens only where two displays are attached.
  Q_INVOKABLE void _mnuDualMonitor_Action();
  Q_INVOKABLE void _mnuShutterView_Action();
  // The stereogram page (src/stereo/Window1StereogramPage.cpp): "New Text
  // Picture" opens the New Picture dialog on its text tab; "Reset" puts Min
  // and Max back to 8 and 14, which the sliders keep at least 4 apart;
  // Random Static and Tiled Texture choose the background, the swatches its
  // dot colours, and the tile well takes a dropped or opened picture or the
  // Colors window's tile ("Multi Static").
  void bindStereogramPageHandlers();
  void btnNewTextPicture_Action();
  void btnNewTextPicture1_Action();
  void Slider27_ValueChanged();
  void Slider28_ValueChanged();
  void BevelButtonRS_Action();
  void BevelButtonTT_Action();
  void BevelButton5_Action();
  bool Rectangle2_MouseDown(int x, int y);
  bool Rectangle3_MouseDown(int x, int y);
  void Canvas1_Open();
  void Canvas1_Paint(QPainter& graphics);
  void Canvas1_DropObject(const QString& path);
  void PushButton2_Action();
  // What a stereogram run reads of the page.
  StereogramSettings stereogramSettings() const;
  // The stereogram branch of a conversion run, with the page's settings as
  // they are now: draws the stereogram of the depth picture into the work
  // picture over the box; false (after "Error creating buffers!") when its
  // buffer could not be made.
  std::function<bool(const Picture& depth, Picture& work, const QRect& box, const EffectRun& run)>
  stereogramBranch() const;
  // Tests: when set, "Open Picture" takes its file from here (empty:
  // cancelled) instead of the open dialog.
  static inline std::function<QString()> chooseTileFile;

  // ---- 3D shapes and the six-sided cube (src/shapes3d/Window1Shapes.cpp) --
  // Connects the 3D Shapes and cube pages' controls to the handlers below;
  // the palette's open step runs it (a second run connects nothing twice).
  void bindShapes3DHandlers();
  // Convert of effect codes 6 and 14: the selection's box becomes the
  // texture of the model built in frm3DShape, which takes the picture
  // window's place.
  void Do3DCube();
  // Takes the palette out of 3D mode: chooser and selection tools enabled,
  // the 3D pages' controls disabled, the cube's face pictures cleared.
  void Clear3D();
  // Cancel of a 3D effect, however its window ends without Apply (the
  // Cancel button, Escape in the shape window, the window manager's close
  // of any 3D window): the Convert caption back, CanApply and didDrag
  // cleared, Clear3D, the 3D window closed and the picture window shown
  // where it was. The document is not touched. A running movie capture is
  // finished as the flag window closes. (src/effects/Window1Convert.cpp)
  void Cancel3D();
  // "Apply" of the 3D Shapes and cube pages: the view becomes the document.
  void PushButton14_Action();
  void PushButton28_Action();
  // The 3D Shapes page: nudge buttons (+ and - of Pitch 4/7, Roll 8/9,
  // Yaw 10/11, Scale 12/13, X 15/16, Y 17/18), light level, background
  // swatch, backdrop switch, shape pop-up and "3DMF Viewer".
  void PushButton4_Action();
  void PushButton7_Action();
  void PushButton8_Action();
  void PushButton9_Action();
  void PushButton10_Action();
  void PushButton11_Action();
  void PushButton12_Action();
  void PushButton13_Action();
  void PushButton15_Action();
  void PushButton16_Action();
  void PushButton17_Action();
  void PushButton18_Action();
  void Slider3_ValueChanged();
  bool Rectangle5_MouseDown(int x, int y);
  void CheckBox3_Action();
  void PopupMenu1_Change();
  void PushButton27_Action();
  Q_INVOKABLE void _mnuSave3DMF_Action();
  // The cube page: face wells, face menu, background label and swatch.
  void Canvas4_Paint(int index, QPainter& graphics);
  bool Canvas4_MouseDown(int index, int x, int y);
  void ContextualMenu1_Open();
  void ContextualMenu1_Action(const QString& item);
  bool StaticText65_MouseDown(int x, int y);
  void StaticText65_MouseUp(int x, int y);
  bool Rectangle15_MouseDown(int x, int y);
  // Tests: when set, the face menu's choice is taken from here instead of
  // popping the menu up (empty: dismissed).
  static inline std::function<QString()> faceMenuHook;
  // Tests: when set, "Load New Picture" takes its file from here (empty:
  // cancelled).
  static inline std::function<QString()> chooseFacePictureFile;

  // ---- 3D text (src/shapes3d/Window1Text3D.cpp) ------------------------------
  // Connects the 3D Text page's caption, Tracking, colour and Apply (run by
  // bindShapes3DHandlers).
  void bindText3DHandlers();
  // Convert of effect code 11: frm3DText opens over the selection's box in
  // the picture window's place.
  void Do3DText();
  void EditField5_TextChange();
  void Slider14_ValueChanged();
  bool Rectangle10_MouseDown(int x, int y);
  void PushButton23_Action();

  // ---- 3D deform editor (src/deform/Window1Deform.cpp) --------------------
  // Connects the 3D Deform page's controls and the document commands' deform
  // hooks (run by the palette's constructor).
  void bindDeformHandlers();
  // Convert of effect code 9 (and Revert in the editor): the selection's
  // box becomes the texture of the deform editor, which takes the picture
  // window's place; the page's controls come on.
  void doDeform3D();
  // "Full Screen Mode", "Toggle Wireframe", "Toggle Grid".
  void PushButton22_Action();
  void PushButton24_Action();
  void PushButton25_Action();
  // The Z, X and Y offsets' value labels (red below zero).
  void Slider1z_ValueChanged();
  void Slider10_ValueChanged();
  void Slider11_ValueChanged();
  // "3D Deform", "Apply" and "DXF".
  void PushBtnDoIt_Action();
  void PushBtnApply_Action();
  void PushBtnApply1_Action();
  // The background swatch: a guarded colour choice that also recolours the
  // open editor's sky.
  bool Rectangle9_MouseDown(int x, int y);

  // ---- Animated flag (src/flag/Window1Flag.cpp) ---------------------------
  // Connects the flag page's controls to the handlers below.
  void bindFlagHandlers();
  // Convert of effect code 10: the selection waves on the flag window.
  void DoFlag();
  // Wind and gravity of an open flag, at once.
  void Slider12_ValueChanged();
  void Slider13_ValueChanged();
  // The sky and pole swatches choose a colour; their labels reset it.
  bool StaticText63_MouseDown(int x, int y);
  void StaticText63_MouseUp(int x, int y);
  bool Rectangle13_MouseDown(int x, int y);
  bool StaticText64_MouseDown(int x, int y);
  void StaticText64_MouseUp(int x, int y);
  bool Rectangle14_MouseDown(int x, int y);
  // "Apply Normal", "Apply Anaglyph", "Start Capture" / "Stop Capture".
  void PushButton20_Action();
  void PushButton21_Action();
  void PushButton26_Action();

  // ---- 3DMF tools (src/tools3d/Window1Tools3D.cpp) -------------------------
  // Points the 3D Shapes page's "3DMF Viewer" button at the viewer (run by
  // the palette's constructor).
  void bindTools3DHandlers();
  Q_INVOKABLE void _mnu3DMFView_Action();
  Q_INVOKABLE void _mnuTextureSwap_Action();
  Q_INVOKABLE void _mnu3DMFColorSwap_Action();

protected:
  explicit Window1(QWidget* parent = nullptr);
  // The first show runs the open step; a close asks Event_CancelClose.
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A file dropped on the palette (but on a control that takes drops of its
  // own, the stereogram tile well) goes to OpenGivenFile.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // Creates the controls, parents before children (Window1Layout*.cpp).
  void createControls();
  // Connects each control's events to its handler (Window1Handlers.cpp).
  void bindHandlers();

  QWidget* content_ = nullptr;  // the central widget: window coordinates
  // Palette behaviour (Window1Open.cpp, Window1Menus.cpp, Window1Chooser.cpp).
  void bindBehaviourHandlers();
  void bindPaletteMenus();
  void chooseEffectFromMenu(const char* itemName);
  bool guardedColorChoice(Widgets::ColorRectangle* swatch);
  // Convert and the Gel Button page (Window1Convert.cpp, Window1Gel.cpp).
  void bindConvertHandlers();
  void bindGelPageHandlers();
  void chooseGelColour(Widgets::ColorRectangle* swatch);
  // The stereogram page (src/stereo/Window1StereogramPage.cpp).
  void chooseDotColour(Widgets::ColorRectangle* swatch);
  bool loadTilePicture(const QString& path);
  void applySettings(const PaletteSettings::Values& values);
  PaletteSettings::Values settingsFromControls() const;
  // The picture window's modified flag, read only while a document is open.
  bool documentModified() const;
  // Connects what Timer1_Action reads to Timer1, and (when the palette
  // opens) the shortcuts to Timer1_Action (Window1ButtonStates.cpp).
  void followDocumentState();
  void followShortcuts();
  bool opened_ = false;
  bool followingState_ = false;  // inside Timer1_Action: its own writes change nothing
  bool closing_ = false;
  std::optional<MenuEnabling::State> lastMenuState_;
};
