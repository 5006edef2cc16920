/*
 * Shows the textures of a model's text as thumbnails and exchanges them with the clipboard.
 * FindTextures fills mTextures, mChunks and the list in step, so one row number finds the picture
 * and the chunk it came from. Every paste passes through ListBox1_ContextualMenuAction, which
 * checks the selection and the clipboard before ReplaceTexture packs the picture, splices it into
 * the text and hands the result to ApplyChange. The stored row changes only after that succeeds.
 */
#include "tools3d/frmTextureSwap.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QImage>

#include "app/Module1.h"
#include "model3d/TextureText.h"
#include "tools3d/ChunkLocator.h"
#include "tools3d/ListRows.h"
#include "tools3d/TextureReader.h"
#include "tools3d/EdgeLocks.h"
#include "tools3d/frmTransparency.h"

namespace {
frmTextureSwap* theWindow = nullptr;
// The 128-pixel thumbnail with 4 pixels above and below: 4 + 128 + 4 = 136.
constexpr int kRowHeight = 136;
// These labels are also the commands: ListBox1_ContextualMenuAction compares the chosen text with
// them, so menu and handler must share the same constants.
const QString kPaste16 = QStringLiteral("Paste 16 Bit");
const QString kPaste32 = QStringLiteral("Paste 32-Bit w/o Transparency");
const QString kPasteAlpha = QStringLiteral("Paste 32-Bit w/ Transparency");
}  // namespace

frmTextureSwap* frmTextureSwap::instance() {
  if (!theWindow) theWindow = new frmTextureSwap();
  return theWindow;
}

frmTextureSwap* frmTextureSwap::existing() { return theWindow; }

frmTextureSwap::frmTextureSwap() {
  setObjectName("frmTextureSwap");
  setWindowTitle(baseTitle());
  buildFrame({443, 294}, {276, 8, 160, 278}, {282, 263, 132, 20});
  ListBox1->setItemDelegate(new ListRows(
      kRowHeight, [this](QPainter& graphics, int row, const QRect& cell) { ListBox1_CellTextPaint(graphics, row, cell); },
      ListBox1));
  QFont font = ListBox1->font();
  font.setPixelSize(12);
  ListBox1->setFont(font);
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListBox1, &QWidget::customContextMenuRequested, this, &frmTextureSwap::showContextMenu);

  ProgressBar1 = new Widgets::ProgressBar(content);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(8, 273, 256, 12);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  content->locks.lock(ProgressBar1, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
  content->locks.lock(StaticText1, Qt::RightEdge | Qt::BottomEdge);

  connect(menu->item("EditCopy"), &QAction::triggered, this, [this] { _EditCopy_Action(); });
  connect(menu->item("EditPaste"), &QAction::triggered, this, [this] { _EditPaste_Action(); });
  Event_EnableMenuItems();
}

frmTextureSwap::~frmTextureSwap() {
  if (theWindow == this) theWindow = nullptr;
}

void frmTextureSwap::Event_Close() {
  // Lets instance() build a new window after this one closes; the comparison protects the pointer
  // if a newer window already holds it.
  if (theWindow == this) theWindow = nullptr;
}

// The two vectors are parallel and must be emptied together, or rows would point at the wrong
// chunks.
void frmTextureSwap::ClearItems() {
  mTextures.clear();
  mChunks.clear();
}

void frmTextureSwap::FindTextures() {
  ListBox1->clear();
  ClearItems();
  const TextureReader::Listing listing =
      TextureReader::FindTextures(ChunkLocator::view(m3DMF), mObj.get(), [this](int value, int maximum) {
        ProgressBar1->setMaximum(maximum);
        ProgressBar1->setValue(value);
      });
  ProgressBar1->setValue(0);
  for (const TextureReader::Row& row : listing.rows) {
    mTextures.append(row.picture);
    // Row and chunk numbers drift apart when a chunk yields no picture: if chunk 1 of 0, 1, 2
    // fails, rows 0 and 1 hold chunks 0 and 2.
    mChunks.append(row.chunk);
    auto* item = new QListWidgetItem(QString(), ListBox1);
    item->setSizeHint(QSize(ListBox1->width(), kRowHeight));
  }
  for (const QString& message : listing.messages) Module1::ShowMessageBox(message, 0);
  if (ListBox1->count() == 0) Module1::ShowMessageBox("No textures found.", 0);
}

void frmTextureSwap::ListBox1_CellTextPaint(QPainter& graphics, int row, const QRect& cell) {
  graphics.fillRect(cell, ListBox1->palette().base());
  if (row < 0 || row >= mTextures.size()) return;
  graphics.setRenderHint(QPainter::SmoothPixmapTransform);
  graphics.drawImage(QRect(4, 4, 128, 128), mTextures[row].image());
}

// Gives -1 unless the current row is in range and really selected; a row can remain current after
// its selection is cleared.
int frmTextureSwap::selectedRow() const {
  const int index = ListBox1->currentRow();
  if (index < 0 || index >= mTextures.size() || !ListBox1->item(index)->isSelected()) return -1;
  return index;
}

bool frmTextureSwap::ListBox1_ConstructContextualMenu(QMenu* base) {
  if (!didOpen) return false;
  base->addAction(kPaste16);
  base->addAction(kPaste32);
  base->addAction(kPasteAlpha);
  return true;
}

void frmTextureSwap::showContextMenu(const QPoint& where) {
  QMenu menu(this);
  if (!ListBox1_ConstructContextualMenu(&menu)) return;
  QString chosen;
  if (contextMenuHook) {
    chosen = contextMenuHook(menu);
  } else if (QAction* action = menu.exec(ListBox1->viewport()->mapToGlobal(where))) {
    chosen = action->text();
  }
  // A dismissed menu leaves the text empty, and nothing happens.
  if (!chosen.isEmpty()) ListBox1_ContextualMenuAction(chosen);
}

// A null result has two meanings, told apart by tooSmall: false when the clipboard holds no image,
// true when it holds one from which no replacement could be made.
Picture frmTextureSwap::clipboardPicture(bool* tooSmall) const {
  *tooSmall = false;
  const QImage image = QApplication::clipboard()->image();
  if (image.isNull()) return Picture();
  const Picture replacement = SwapModel::ReplacementPicture(Picture(image));
  *tooSmall = replacement.isNull();
  return replacement;
}

bool frmTextureSwap::ListBox1_ContextualMenuAction(const QString& item) {
  const int row = selectedRow();
  if (row < 0) {
    Module1::ShowMessageBox("No texture selected.", 0);
    return false;
  }
  bool tooSmall = false;
  const Picture picture = clipboardPicture(&tooSmall);
  // Tested before isNull, because a picture that is too small also comes back null and would be
  // reported as missing.
  if (tooSmall) {
    Module1::ShowMessageBox("The picture on the clipboard is too small for a texture: it needs at least 8 x 8 pixels.", 0);
    return false;
  }
  if (picture.isNull()) {
    Module1::ShowMessageBox("No picture found on clipboard.", 0);
    return false;
  }
  if (item == kPaste16) return ReplaceTexture(row, picture, 16, -1);
  if (item == kPaste32) return ReplaceTexture(row, picture, 32, 255);
  if (item == kPasteAlpha) {
    const std::optional<int> alpha = frmTransparency::Ask(this);
    // Cancelling the transparency dialog leaves the text and the row untouched.
    if (!alpha) return false;
    return ReplaceTexture(row, picture, 32, *alpha);
  }
  return false;
}

bool frmTextureSwap::_EditCopy_Action() {
  const int row = selectedRow();
  if (row < 0) {
    Module1::ShowMessageBox("No texture selected.", 0);
    return true;
  }
  QApplication::clipboard()->setImage(mTextures[row].image());
  return true;
}

bool frmTextureSwap::_EditPaste_Action() {
  // The Edit menu's paste takes the same path as the contextual 16-bit item, with the same checks
  // and messages.
  ListBox1_ContextualMenuAction(kPaste16);
  return true;
}

bool frmTextureSwap::ReplaceTexture(int row, const Picture& picture, int depth, int alpha) {
  if (row < 0 || row >= mChunks.size()) return false;
  const QByteArray text = TextureText::PackTexture(picture, depth, alpha, [this](int value, int maximum) {
    ProgressBar1->setMaximum(maximum);
    ProgressBar1->setValue(value);
  });
  ProgressBar1->setValue(0);
  // Searches by the remembered chunk number, not the row. The result is a separate text, so a
  // failed splice changes nothing.
  const std::optional<QByteArray> spliced = SwapModel::ReplaceChunk(m3DMF, ChunkLocator::kTextureWord, mChunks[row], text);
  if (!spliced) {
    Module1::ShowMessageBox("The texture could not be found in the model's text, so it was not replaced.", 2);
    return false;
  }
  if (!ApplyChange(*spliced)) return false;
  // The row shows the picture as pasted, in full colour.
  mTextures[row] = picture;
  // Drops the selection after a paste, so a further copy or paste needs a row to be selected
  // again.
  ListBox1->setCurrentRow(-1);
  ListBox1->clearSelection();
  // The list items hold no picture data of their own, so the changed entry in mTextures has to be
  // repainted explicitly.
  ListBox1->viewport()->update();
  return true;
}
