#pragma once
// frmiPhoto ("iPhoto Import"): browses the albums of the user's iPhoto
// library and opens one picture as the document. Opening it starts the
// album index loader (AlbumIndex) on a worker thread; when it is done the
// album list fills and both groups come on. The window never waits for a
// worker: closing it stops the load, and a result that comes back for a
// closed window, or for a load since replaced, is dropped. Choosing an
// album lists its pictures with 128 x 128 thumbnails, made on workers as
// rows are painted (a blank square stands in until one is ready); "Open"
// closes the window and opens the chosen picture as File > Open does, on a
// worker. Every showing is a new window that reads the index anew; closing
// it (also during the load, which then stops) destroys it.

#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "iphoto/Thumbnails.h"
#include "iphoto/iPhotoModel.h"
#include "platform/widgets/ProgressBar.h"

class frmiPhoto : public QDialog {
  Q_OBJECT
public:
  static frmiPhoto* instance();
  static frmiPhoto* existing();
  ~frmiPhoto() override;

  // Shows the window and returns once it has closed.
  void ShowModal();

  QGroupBox* GroupBox1;       // "Photo Albums"
  QListWidget* ListBox1;      // the albums
  QGroupBox* GroupBox2;       // "Pictures"
  QListWidget* ListBox2;      // the chosen album's pictures
  QPushButton* PushButton1;   // "Cancel"
  QPushButton* PushButton2;   // "Open"
  QTimer* Timer1;             // starts the loader once, 1 ms after opening
  Widgets::ProgressBar* ProgressBar1;

  iPhotoClass iPhoto;         // the library, once loaded
  // One entry per row of ListBox2; a row repaints when its thumbnail comes.
  ThumbnailCache myThumbP{[this](int row) { thumbnailReady(row); }};
  // The position in iPhoto.Pictures of each row of ListBox2.
  QVector<int> pictureRows;

  void Event_Open();
  // The loader: finds the index (or asks for it) and starts reading it.
  void Timer1_Action();
  void ListBox1_Change();
  void ListBox2_Change();
  void PushButton1_Action();
  void PushButton2_Action();

  // True while the loader reads the index.
  bool loading() const { return load_ != nullptr; }

  // Tests: when set, ShowModal calls this with the open window instead of
  // running it modally; a window still open afterwards is closed.
  static inline std::function<void(frmiPhoto*)> modalHook;
  // Tests: the index's usual place (empty: the user's Pictures folder).
  static inline QString indexPath;
  // Tests: when set, asks for the index file instead of the open dialog
  // (empty: cancelled).
  static inline std::function<QString()> chooseIndexFile;
  // Tests: when set, the plain message box calls this instead.
  static inline std::function<void(const QString&)> msgBoxHook;
  // Tests: when set, the loader calls this on its own thread with each
  // share of the index it reports read.
  static inline std::function<void(int percent)> loaderProgressHook;

protected:
  frmiPhoto();
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void createControls();
  void startLoading(const QString& path, bool automatic);
  void loadFinished();
  void thumbnailReady(int row);
  void stopLoading();
  void MsgBox(const QString& text);

  struct Load;  // what the worker thread fills
  std::shared_ptr<Load> load_;  // the load whose result the window takes
  QTimer* progressPoll_ = nullptr;
  bool closed_ = false;
};
