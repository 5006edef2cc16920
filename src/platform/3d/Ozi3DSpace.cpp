#include "platform/3d/Ozi3DSpace.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

Ozi3DSpace::Ozi3DSpace(QWidget* parent)
    : QWidget(parent), camera_(std::make_shared<Object3D>()), objects_(std::make_shared<Group3D>()) {
  camera_->Yaw(M_PI);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

std::vector<Element3DRef> Ozi3DSpace::sceneElements() const { return objects_->members(); }

void Ozi3DSpace::Update() {
  if (width() <= 0 || height() <= 0) return;
  if (frame_.size() != size()) frame_ = Picture(width(), height());
  if (frame_.isNull()) return;
  if (!renderer_.render(sceneElements(), *camera_, settings_, frame_)) frame_ = Picture();
  update();
}

double Ozi3DSpace::ViewDistance() const {
  const double degrees = settings_.FieldOfView > 0 && settings_.FieldOfView < 180 ? settings_.FieldOfView : 50.0;
  return std::min(width(), height()) * 0.5 / std::tan(degrees * M_PI / 360.0);
}

Picture Ozi3DSpace::GetPicture() { return GetPicture(width(), height(), 32); }

Picture Ozi3DSpace::GetPicture(int width, int height, int) {
  Picture picture(width, height);
  if (picture.isNull() || !renderer_.render(sceneElements(), *camera_, settings_, picture)) return Picture();
  return picture;
}

Picture Ozi3DSpace::GetPictureWithCoverage(int width, int height) {
  Picture picture(width, height);
  if (picture.isNull() || !renderer_.render(sceneElements(), *camera_, settings_, picture, true)) return Picture();
  return picture;
}

Element3DRef Ozi3DSpace::FindObject(int x, int y) {
  return renderer_.pick(sceneElements(), *camera_, settings_, width(), height(), x, y);
}

void Ozi3DSpace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (frame_.isNull() || frame_.size() != size()) {
    // No frame of this size yet (a resize since the last Update): draw one.
    if (width() > 0 && height() > 0) {
      frame_ = Picture(width(), height());
      if (!frame_.isNull() && !renderer_.render(sceneElements(), *camera_, settings_, frame_)) frame_ = Picture();
    }
  }
  if (frame_.isNull())
    painter.fillRect(rect(), QColor::fromRgb(settings_.SkyColor));
  else
    painter.drawImage(0, 0, frame_.image());
}

void Ozi3DSpace::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  emit MouseDown(point.x(), point.y());
}

void Ozi3DSpace::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  emit MouseDrag(point.x(), point.y());
}

void Ozi3DSpace::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  emit MouseUp(point.x(), point.y());
}
