#pragma once
// The folder batch behind the "Folder" button of "3D Glasses - 2 Frame":
// every frame of a folder (in natural name order) is paired with the next
// one as its second frame, the pair is converted through the palette's own
// Convert (worker thread, progress, Cancel), and the result is written over
// the pair's first frame. A folder of n frames gives n - 1 results.
//
// The batch runs as a chain of steps on the event loop: a pass starts a
// conversion and returns; the palette's end of the run calls the batch back
// to write the result and start the next pass. It never waits in a loop of
// its own, so the palette and the picture window stay live throughout.
//
// The batch always ends with one message saying how many pictures it
// wrote; files that are not pictures, or pictures of another size than the
// first frame, are skipped and named in it. A result is only
// ever written over a file that opened as that pass's first frame, and only
// after its successor has been read as the second frame. Cancel stops the
// batch after the running pass; results already written stay.

#include <QObject>
#include <QSize>
#include <QStringList>

#include "platform/Picture.h"

class Window1;

class FolderBatch : public QObject {
  Q_OBJECT
public:
  // Starts a batch over `folder`; the palette's current document is closed
  // first (its save prompt may call the batch off). Null when it did not start.
  static FolderBatch* start(Window1& palette, const QString& folder);
  // The batch now running, or null.
  static FolderBatch* running();
  ~FolderBatch() override;

  // The palette's end of a conversion run (any run; ignored when it is not
  // one of this batch's passes).
  void ConversionEnded(bool cancelled);

  int resultsWritten() const { return written_; }

private:
  FolderBatch(Window1& palette, QStringList frames);
  bool openFirstDocument();
  void startPass();
  void finish(const QString& stoppedBecause = {});
  // Reads the next frame after `after` that is a picture of the batch's
  // size; skipped files are noted. -1 when none is left.
  int readNextFrame(int after, Picture& frame);
  bool makeDocument(int index, const Picture& picture);

  Window1& palette_;
  const QStringList frames_;
  int document_ = -1;  // the pass's first frame, open as the document
  int second_ = -1;    // its second frame
  Picture secondPicture_;
  QSize size_;
  bool converting_ = false;
  int written_ = 0;
  QStringList skipped_;
};
