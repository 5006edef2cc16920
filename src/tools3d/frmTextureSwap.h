#pragma once
// frmTextureSwap, "3DMF Texture Swapper": lists the picture textures of a
// 3DMF model as 128 x 128 thumbnails, copies the selected one to the
// clipboard and replaces it with the clipboard's picture as a 16-bit, an
// opaque 32-bit or a uniformly transparent 32-bit texture. Each row
// remembers the chunk of the text it stands for, so a replacement always
// rewrites the texture the row shows.
#include <QMenu>
#include <QVector>

#include "platform/widgets/ProgressBar.h"
#include "tools3d/SwapperFrame.h"

class frmTextureSwap : public SwapperFrame {
  Q_OBJECT
public:
  // The window, created on first use.
  static frmTextureSwap* instance();
  // Null while none is open.
  static frmTextureSwap* existing();
  ~frmTextureSwap() override;

  QString baseTitle() const override { return QStringLiteral("3DMF Texture Swapper"); }

  Widgets::ProgressBar* ProgressBar1 = nullptr;
  QVector<Picture> mTextures;  // entry k is the picture of row k
  QVector<int> mChunks;        // entry k is the chunk (from 0) of row k

  void FindTextures();
  void ListBox1_CellTextPaint(QPainter& graphics, int row, const QRect& cell);
  // Fills the contextual menu; false (no menu) while no model is open.
  bool ListBox1_ConstructContextualMenu(QMenu* base);
  bool ListBox1_ContextualMenuAction(const QString& item);
  bool _EditCopy_Action();
  bool _EditPaste_Action();

  // Replaces the texture of a row with the picture, written with the depth
  // (16 or 32) and alpha given; false (and a message) when nothing changed.
  bool ReplaceTexture(int row, const Picture& picture, int depth, int alpha);

  // Tests: when set, the contextual menu's choice comes from here (empty:
  // dismissed) instead of popping the menu up.
  static inline std::function<QString(QMenu& menu)> contextMenuHook;

protected:
  frmTextureSwap();
  void FindItems() override { FindTextures(); }
  void Event_Close() override;
  void ClearItems() override;
  bool editEnabled() const override { return true; }

private:
  int selectedRow() const;
  Picture clipboardPicture(bool* tooSmall) const;
  void showContextMenu(const QPoint& where);
};
