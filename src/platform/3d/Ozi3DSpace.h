#pragma once
// Ozi3DSpace: the 3D view control. It draws the elements of Objects() as
// seen by Camera() with the software renderer (see Renderer3D.h for the
// camera, light and wire-frame conventions) and shows the last frame.
//
// Defaults: field of view 50 degrees, Hither 5, Yon 5000, sky colour
// 0xC8C8FF, ambient light 30 and flood light 90, both white, no wire frame.
// The camera starts at the origin turned a half turn about Y, so it looks
// along -Z with +X to the right and +Y up.
//
// Update() renders now, synchronously, and shows the frame at the next
// paint; it does nothing while the view has no area. GetPicture() renders
// off screen at the view's size, GetPicture(w, h) at any size, also while
// the view is hidden. FindObject() picks the visible element drawn nearest
// the camera at a view point.

#include <QWidget>

#include "platform/3d/Element3D.h"
#include "platform/3d/Renderer3D.h"

class Ozi3DSpace : public QWidget {
  Q_OBJECT
public:
  explicit Ozi3DSpace(QWidget* parent = nullptr);

  const Object3DRef& Camera() const { return camera_; }
  const Group3DRef& Objects() const { return objects_; }

  int AmbientLight() const { return settings_.AmbientLight; }
  void setAmbientLight(int level) { settings_.AmbientLight = clampLevel(level); }
  int FloodLight() const { return settings_.FloodLight; }
  void setFloodLight(int level) { settings_.FloodLight = clampLevel(level); }
  QRgb AmbientColor() const { return settings_.AmbientColor; }
  void setAmbientColor(QRgb colour) { settings_.AmbientColor = colour & 0xffffff; }
  QRgb FloodColor() const { return settings_.FloodColor; }
  void setFloodColor(QRgb colour) { settings_.FloodColor = colour & 0xffffff; }
  QRgb SkyColor() const { return settings_.SkyColor; }
  void setSkyColor(QRgb colour) { settings_.SkyColor = colour & 0xffffff; }
  // Not positive: the renderer's own defaults (50 degrees, 0.1, 10000).
  double FieldOfView() const { return settings_.FieldOfView; }
  void setFieldOfView(double degrees) { settings_.FieldOfView = degrees; }
  double Hither() const { return settings_.Hither; }
  void setHither(double distance) { settings_.Hither = distance; }
  double Yon() const { return settings_.Yon; }
  void setYon(double distance) { settings_.Yon = distance; }
  bool Wireframe() const { return settings_.Wireframe; }
  void setWireframe(bool on) { settings_.Wireframe = on; }
  const ViewSettings& settings() const { return settings_; }
  // The distance in front of the camera at which one world unit spans one
  // pixel of the view: (min(W, H) / 2) / tan(field of view / 2), with the
  // field of view the renderer actually uses.
  double ViewDistance() const;

  void Update();
  // Null when the size is not acceptable for a picture or there is not
  // enough memory for it; depth is always 32.
  Picture GetPicture();
  Picture GetPicture(int width, int height, int depth = 32);
  // As GetPicture(w, h), the picture's mask see-through (255) wherever only
  // the sky shows: what was drawn, by coverage, whatever its colour.
  Picture GetPictureWithCoverage(int width, int height);
  Element3DRef FindObject(int x, int y);

  // The frame shown (null before the first Update).
  const Picture& frame() const { return frame_; }

signals:
  void MouseDown(int x, int y);
  void MouseDrag(int x, int y);
  void MouseUp(int x, int y);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  static int clampLevel(int level) { return level < 0 ? 0 : level > 100 ? 100 : level; }
  std::vector<Element3DRef> sceneElements() const;

  Object3DRef camera_;
  Group3DRef objects_;
  ViewSettings settings_;
  Renderer3D renderer_;
  Picture frame_;
};
