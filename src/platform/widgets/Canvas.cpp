#include "platform/widgets/Canvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "platform/widgets/DisplayImage.h"

namespace Widgets {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(PictureRef picture) {
  backdrop_ = std::move(picture);
  update();
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (backdrop_ && !backdrop_->isNull()) painter.drawImage(0, 0, displayImage(*backdrop_));
  if (onPaint) onPaint(painter);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  if (!pressed(event)) QWidget::mousePressEvent(event);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!released(event)) QWidget::mouseReleaseEvent(event);
}

void Canvas::enterEvent(QEnterEvent* event) {
  entered();
  QWidget::enterEvent(event);
}

void Canvas::AcceptFileDrop(std::function<bool(const QString& path)> accepts) {
  acceptsFile_ = std::move(accepts);
  setAcceptDrops(true);
}

QString Canvas::droppedFile(const QMimeData* data) const {
  if (!acceptsFile_ || !data || !data->hasUrls()) return QString();
  for (const QUrl& url : data->urls()) {
    const QString path = url.toLocalFile();
    if (!path.isEmpty() && acceptsFile_(path)) return path;
  }
  return QString();
}

void Canvas::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Canvas::dragMoveEvent(QDragMoveEvent* event) {
  if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Canvas::dropEvent(QDropEvent* event) {
  const QString path = droppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  if (onDropObject) onDropObject(path);
}

}  // namespace Widgets
