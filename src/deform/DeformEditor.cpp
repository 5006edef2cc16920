#include "deform/DeformEditor.h"

#include <algorithm>
#include <cstdlib>

namespace Deform {
namespace {

constexpr double kCameraDistance = 1400;
constexpr double kSurfaceScale = 2.0;
constexpr double kTileScale = 20.0;

}  // namespace

DeformEditor::DeformEditor(Ozi3DSpace& view, const Templates& templates, QRgb skyColor)
    : view_(view), grid_(Grid::flat()), oldGrid_(grid_), text_(templates.kelstop, templates.bot) {
  // The layout leaves the view's distances and field of view at 0 (the
  // renderer's own defaults) and lights it by the ambient light alone.
  view_.setWireframe(false);
  view_.setHither(0);
  view_.setYon(0);
  view_.setFieldOfView(0);
  view_.setFloodLight(0);
  view_.setAmbientLight(80);

  text_.setVertices(grid_);
  text_.join();
  group_ = std::make_shared<Group3D>();
  ob_ = std::make_shared<Object3D>();
  ob_->AddShapeFromString(text_.text(), -1);
  ob_->RenderBackFaces = true;
  ob_->setScale(kSurfaceScale);
  view_.Objects()->Append(ob_);
  group_->Append(ob_);

  cameraReference_ = std::make_shared<Object3D>();
  view_.Objects()->Append(cameraReference_);
  // This ten-decimal half turn, as the camera has always been set up.
  cameraReference_->Yaw(3.1415926536);
  Object3D& camera = *view_.Camera();
  camera.Orientation = cameraReference_->Orientation;
  camera.Position = cameraReference_->Position;
  camera.MoveForward(-kCameraDistance);

  addSelectionSquares(templates);
  view_.setSkyColor(skyColor);
}

void DeformEditor::addSelectionSquares(const Templates& templates) {
  // One template object holds the three looks; the tiles are clones that
  // share them, so 1089 tiles cost 1089 placements, not 1089 models.
  Object3D looks;
  looks.AddShapeFromString(templates.tileb, -1);
  looks.AddShapeFromString(templates.tiler, -1);
  looks.AddShapeFromString(templates.tiler2, -1);
  tileIndex_.reserve(kPoints);
  for (int i = 1; i <= kPoints; ++i) {
    Object3DRef tile = looks.Clone();
    tile->setShape(Unselected);
    tile->setScale(kTileScale);
    tile->RenderBackFaces = true;
    tile->Position = tilePosition(grid_, i);
    view_.Objects()->Append(tile);
    group_->Append(tile);
    tiles_[size_t(i)] = tile;
    tileIndex_.emplace(tile.get(), i);
  }
}

void DeformEditor::replaceSurfaceShape(const QByteArray& text, bool keepTexture) {
  ob_->AddShapeFromString(text, -1);
  ob_->setShape(ob_->ShapeCount() - 1);
  if (keepTexture && !texture_.isNull()) {
    for (int i = 0; i < ob_->TrimeshCount(); ++i)
      if (!ob_->Material(i).Texture.isNull()) ob_->Material(i).Texture = texture_;
  }
  // Only the newest shape is ever drawn: the older ones (each with its own
  // copy of the texture) would only pile up.
  while (ob_->ShapeCount() > 1) ob_->RemoveShape(0);
}

void DeformEditor::rebuildSurface() {
  text_.setVertices(grid_);
  text_.join();
  replaceSurfaceShape(text_.geometryText(), true);
}

void DeformEditor::setTexture(const Picture& picture, const TextureText::Progress& progress) {
  text_.setTexture(picture, progress);
  replaceSurfaceShape(text_.join(), false);
  texture_ = Picture();
  for (int i = 0; i < ob_->TrimeshCount() && texture_.isNull(); ++i) texture_ = ob_->Material(i).Texture;
  deselectAll();
}

void DeformEditor::placeTile(int point) {
  Object3D& tile = *tiles_[size_t(point)];
  const Vector3D local = tilePosition(grid_, point);
  const Group3D& group = *group_;
  tile.Position = group.Orientation.Transform(local).Plus(group.Position);
  // Built unturned, a tile has since turned with the group: its own turn
  // is the group's.
  tile.Orientation = group.Orientation;
}

void DeformEditor::deselectAll() {
  for (int i = 1; i <= kPoints; ++i) tiles_[size_t(i)]->setShape(Unselected);
}

bool DeformEditor::deform(int dx, int dy, int dz, bool refresh) {
  std::vector<int> moving;
  if (dx != 0 || dy != 0 || dz != 0)
    for (int i = 1; i <= kPoints; ++i)
      if (tiles_[size_t(i)]->Shape() == Selected) moving.push_back(i);
  if (!moving.empty()) {
    oldGrid_ = grid_;
    for (int i : moving) {
      // The sliders stay within -500..500; a point pushed again and again
      // stops at the int range instead of wrapping round.
      auto push = [](int& value, int by) {
        value = int(std::clamp<qint64>(qint64(value) + by, INT32_MIN / 4, INT32_MAX / 4));
      };
      push(grid_.x[size_t(i)], dx);
      push(grid_.y[size_t(i)], dy);
      push(grid_.z[size_t(i)], dz);
      placeTile(i);
    }
    rebuildSurface();
    canUndo_ = true;
  }
  deselectAll();
  if (refresh) view_.Update();
  return !moving.empty();
}

bool DeformEditor::undo() {
  if (!canUndo_) return false;
  grid_ = oldGrid_;
  for (int i = 1; i <= kPoints; ++i) placeTile(i);
  rebuildSurface();
  deselectAll();
  view_.Update();
  canUndo_ = false;
  return true;
}

void DeformEditor::movement(const QString& key, bool largeSteps) {
  Group3D& group = *group_;
  const int code = key.isEmpty() ? 0 : key.at(0).unicode();
  const double step = largeSteps ? 10 : 1;
  const double depthStep = largeSteps ? 10 : 2;
  const double angle = largeSteps ? 0.25 : 0.025;
  if (code > 27 && code < 32) {
    switch (code) {
      case 28: group.Position.X = float(double(group.Position.X) - step); break;
      case 29: group.Position.X = float(double(group.Position.X) + step); break;
      case 30: group.Position.Y = float(double(group.Position.Y) + step); break;
      case 31: group.Position.Y = float(double(group.Position.Y) - step); break;
    }
  } else {
    const QString upper = key.toUpper();
    if (upper == "Q") group.Pitch(angle);
    else if (upper == "W") group.Pitch(-angle);
    else if (upper == "A") group.Roll(angle);
    else if (upper == "S") group.Roll(-angle);
    else if (upper == "Z") group.Yaw(angle);
    else if (upper == "X") group.Yaw(-angle);
    else if (upper == "," || upper == "<") group.Position.Z = float(double(group.Position.Z) - depthStep);
    else if (upper == "." || upper == ">") group.Position.Z = float(double(group.Position.Z) + depthStep);
  }
  group.Update();
  view_.Update();
}

void DeformEditor::selectAll(bool selected) {
  for (int i = 1; i <= kPoints; ++i) tiles_[size_t(i)]->setShape(selected ? Selected : Unselected);
  oldtile_ = 0;
  view_.Update();
}

void DeformEditor::toggleLayout() {
  const bool show = !tiles_[1]->Visible;
  for (int i = 1; i <= kPoints; ++i) tiles_[size_t(i)]->Visible = show;
  view_.Update();
}

int DeformEditor::tileOf(const Element3D* element) const {
  if (!element) return 0;
  const auto found = tileIndex_.find(element);
  return found == tileIndex_.end() ? 0 : found->second;
}

void DeformEditor::press(int tile) {
  for (int i = 1; i <= kPoints; ++i) myOldObjShape_[size_t(i)] = tiles_[size_t(i)]->Shape();
  if (tile < 1 || tile > kPoints) return;
  oldtile_ = tile;
  Object3D& anchor = *tiles_[size_t(tile)];
  toggleShape_ = anchor.Shape() == Selected ? Unselected : Selected;
  anchor.setShape(toggleShape_);
}

bool DeformEditor::drag(int tile) {
  if (oldtile_ == 0) return false;
  if (tile < 1 || tile > kPoints) return true;  // off the tiles: the rectangle stays
  for (int i = 1; i <= kPoints; ++i) {
    Object3D& each = *tiles_[size_t(i)];
    if (each.Shape() == Marked) each.setShape(myOldObjShape_[size_t(i)]);
  }
  if (tile == oldtile_) {
    // Back on the anchor: the rectangle is gone and the press's toggle is
    // all that is left, as for a click.
    tiles_[size_t(oldtile_)]->setShape(toggleShape_);
    return true;
  }
  const int rowFrom = std::min(rowOf(oldtile_), rowOf(tile)), rowTo = std::max(rowOf(oldtile_), rowOf(tile));
  const int columnFrom = std::min(columnOf(oldtile_), columnOf(tile));
  const int columnTo = std::max(columnOf(oldtile_), columnOf(tile));
  for (int column = columnFrom; column <= columnTo; ++column)
    for (int row = rowFrom; row <= rowTo; ++row) tiles_[size_t(pointAt(column, row))]->setShape(Marked);
  return true;
}

void DeformEditor::release() {
  for (int i = 1; i <= kPoints; ++i) {
    Object3D& each = *tiles_[size_t(i)];
    if (each.Shape() == Marked) each.setShape(toggleShape_);
  }
  oldtile_ = 0;
  view_.Update();
}

std::vector<Vector3D> DeformEditor::tilePositions() const {
  std::vector<Vector3D> positions;
  positions.reserve(kPoints);
  for (int i = 1; i <= kPoints; ++i) positions.push_back(tiles_[size_t(i)]->Position);
  return positions;
}

}  // namespace Deform
