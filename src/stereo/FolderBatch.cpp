#include "stereo/FolderBatch.h"

#include <QFileInfo>
#include <QTimer>

#include "app/Module1.h"
#include "palette/Window1.h"
#include "picture/Dialog1.h"
#include "picture/DocumentFiles.h"
#include "platform/PictureFiles.h"
#include "stereo/StereoPairs.h"

namespace {
FolderBatch* theBatch = nullptr;

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The open document goes without its save prompt: the batch made it.
void closeDocument() {
  if (Dialog1* view = Dialog1::existing()) {
    view->setModified(false);
    view->Close();
  }
}
}  // namespace

FolderBatch* FolderBatch::running() { return theBatch; }

FolderBatch* FolderBatch::start(Window1& palette, const QString& folder) {
  if (theBatch) return nullptr;
  // The user's own document is asked about before the batch replaces it.
  if (palette.OpenedPict) {
    if (Dialog1* view = Dialog1::existing(); view && !view->Close()) return nullptr;
  }
  auto* batch = new FolderBatch(palette, StereoPairs::framesInNameOrder(folder));
  if (!batch->openFirstDocument()) {
    batch->finish();
    return nullptr;
  }
  QTimer::singleShot(0, batch, &FolderBatch::startPass);
  return batch;
}

FolderBatch::FolderBatch(Window1& palette, QStringList frames)
    : QObject(&palette), palette_(palette), frames_(std::move(frames)) {
  theBatch = this;
}

FolderBatch::~FolderBatch() {
  if (theBatch == this) theBatch = nullptr;
}

int FolderBatch::readNextFrame(int after, Picture& frame) {
  for (int index = after + 1; index < frames_.size(); ++index) {
    QString error;
    Picture picture = PictureFiles::open(frames_[index], &error);
    if (picture.isNull()) {
      skipped_ << nameOf(frames_[index]) + ": not a picture the program opens";
      continue;
    }
    if (size_.isValid() && picture.size() != size_) {
      skipped_ << nameOf(frames_[index]) +
                      QString(": %1 x %2, not the first frame's size").arg(picture.Width()).arg(picture.Height());
      continue;
    }
    frame = std::move(picture);
    return index;
  }
  return -1;
}

bool FolderBatch::makeDocument(int index, const Picture& picture) {
  palette_.CreateThisPicture(picture);
  if (!palette_.OpenedPict) return false;
  palette_.LastName = nameOf(frames_[index]);
  document_ = index;
  return true;
}

bool FolderBatch::openFirstDocument() {
  Picture first;
  const int index = readNextFrame(-1, first);
  if (index < 0) return false;
  size_ = first.size();
  return makeDocument(index, first);
}

void FolderBatch::startPass() {
  second_ = readNextFrame(document_, secondPicture_);
  if (second_ < 0) {
    finish();
    return;
  }
  palette_.setSecondFrame(secondPicture_);
  palette_.mSelectAll();
  // The palette's button pass has not run yet for this document.
  palette_.PushButton1->setEnabled(true);
  converting_ = true;
  palette_.Convert();
  if (!palette_.ThreadIsRunning) {
    converting_ = false;
    finish("The conversion of " + nameOf(frames_[document_]) + " did not start.");
  }
}

void FolderBatch::ConversionEnded(bool cancelled) {
  if (!converting_) return;
  converting_ = false;
  if (cancelled) {
    finish("The batch was stopped.");
    return;
  }
  QString error;
  const QString target = StereoPairs::batchResultPath(frames_[document_]);
  if (!DocumentFiles::exportPicture(palette_.OPict, target, &error)) {
    finish(error);
    return;
  }
  ++written_;
  closeDocument();
  // The second frame of this pair is the first frame of the next.
  if (!makeDocument(second_, secondPicture_)) {
    finish();
    return;
  }
  QTimer::singleShot(0, this, &FolderBatch::startPass);
}

void FolderBatch::finish(const QString& stoppedBecause) {
  if (theBatch == this) theBatch = nullptr;
  // Said even when all went well: the last frame stays open unconverted,
  // and without a word the batch would look as if it had done nothing.
  QString text = QString("The folder batch wrote %1 %2.").arg(written_).arg(written_ == 1 ? "picture" : "pictures");
  if (!stoppedBecause.isEmpty()) text += " " + stoppedBecause;
  if (!skipped_.isEmpty()) text += "\n\nSkipped:\n" + skipped_.join('\n');
  Module1::ShowMessageBox(text, stoppedBecause.isEmpty() ? 0 : 2);
  deleteLater();
}
