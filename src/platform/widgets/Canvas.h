#pragma once
// Canvas: an area drawn by a backdrop picture and then by its paint handler.
// It takes no keyboard focus; each paint starts from what lies beneath it.
#include <QWidget>
#include <functional>

#include "platform/Picture.h"
#include "platform/widgets/MouseHooks.h"

class QMimeData;
class QPainter;

namespace Widgets {

class Canvas : public QWidget, public MouseHooks {
  Q_OBJECT
public:
  explicit Canvas(QWidget* parent = nullptr);

  // Drawn at the top-left corner at its own size; null draws nothing.
  void setBackdrop(PictureRef picture);
  PictureRef Backdrop() const { return backdrop_; }

  // The paint handler draws into the canvas's own coordinates.
  std::function<void(QPainter& graphics)> onPaint;
  // Index of the control-array member, -1 for a single control.
  int Index = -1;

  // File drops: once AcceptFileDrop is called, drags that carry a local
  // file that accepts answers true for are taken, and the drop hands the
  // first such file to onDropObject.
  void AcceptFileDrop(std::function<bool(const QString& path)> accepts);
  std::function<void(const QString& path)> onDropObject;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  QString droppedFile(const QMimeData* data) const;

  PictureRef backdrop_;
  std::function<bool(const QString& path)> acceptsFile_;
};

}  // namespace Widgets
