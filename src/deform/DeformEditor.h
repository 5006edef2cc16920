#pragma once
// DeformEditor: the model behind the deform window. It builds, in a 3D view,
// the textured surface over the 33 x 33 grid, the camera and one selection
// tile per grid point, and carries out what the window's handlers ask:
// marking tiles with the mouse, pushing the marked points (with one step of
// undo), moving and turning the model with the keys, Select All and
// Deselect, hiding and showing the tiles. The view is only drawn into
// (Update) and asked what lies under the mouse (FindObject); no widget is
// needed besides it, so a test drives the editor directly.
//
// Model-local placement: the vertices and the tiles' places (see
// DeformGrid.h) are those of the model as built, standing at the origin
// unturned. The keys move and turn the group that holds the surface and the
// tiles; a tile that a deform or an undo places again goes to
//     group position + group orientation (tile's place)
// so it lands on its vertex wherever the model has been moved or turned.
//
// The surface text is joined anew after every change of the grid. The part
// the grid changes is read back into the surface; the picture's pixels,
// which no deform changes, are decoded once when the texture is set and
// given to every later shape.

#include <QByteArray>
#include <QString>
#include <array>
#include <unordered_map>
#include <vector>

#include "deform/DeformGrid.h"
#include "deform/SurfaceText.h"
#include "platform/3d/Ozi3DSpace.h"

namespace Deform {

// A tile's look (its shape index).
enum TileLook { Unselected = 0, Selected = 1, Marked = 2 };

class DeformEditor {
public:
  struct Templates {
    QByteArray kelstop, bot;         // the surface text around the points
    QByteArray tileb, tiler, tiler2; // the tile's three looks
  };

  // Builds the scene into the view (which must have no objects yet): flat
  // grid, surface with the placeholder texture, camera at (0, 0, 1400)
  // looking at the origin, the tiles, the view's lights and sky colour.
  DeformEditor(Ozi3DSpace& view, const Templates& templates, QRgb skyColor);
  DeformEditor(const DeformEditor&) = delete;
  DeformEditor& operator=(const DeformEditor&) = delete;

  // ---- Texture (change3dpic) ---------------------------------------------
  // The picture becomes the surface's texture; every tile is unselected.
  // The view is not redrawn. progress(row, last row) as the text is made.
  void setTexture(const Picture& picture, const TextureText::Progress& progress = {});

  // ---- Deform and undo -----------------------------------------------------
  // Pushes every selected point by (dx, dy, dz) and redraws when refresh is
  // set. When no point moves (none selected, or all offsets 0) the grid and
  // the undo step stay as they were and only the selection is cleared.
  // True when points moved.
  bool deform(int dx, int dy, int dz, bool refresh);
  // Takes the last deform back once; false (nothing changed, nothing
  // redrawn) when there is none.
  bool undo();
  bool CanUndo() const { return canUndo_; }

  // ---- Keys ------------------------------------------------------------------
  // One key of the table: arrows (characters 28..31) move the model in X
  // and Y by 1 (large 10), "," "<" "." ">" in Z by 2 (large 10); Q/W pitch,
  // A/S roll, Z/X yaw by 0.025 (large 0.25) radians, letters in either
  // case. Every key, one outside the table too, redraws the view.
  void movement(const QString& key, bool largeSteps);

  // ---- Tiles -----------------------------------------------------------------
  // Select All (true) and Deselect (false): every tile, the anchor cleared,
  // the view redrawn.
  void selectAll(bool selected);
  // Hides every tile when tile 1 is shown, else shows every tile; redraws.
  void toggleLayout();
  // The tile (1..1089) an element of the view is, or 0.
  int tileOf(const Element3D* element) const;
  int tileAt(int x, int y) { return tileOf(view_.FindObject(x, y).get()); }

  // The mouse: a press on tile B toggles it and anchors a drag there; each
  // drag event marks the rectangle of rows and columns between B and the
  // tile under the pointer (a miss keeps the last rectangle); the release
  // gives every marked tile B's new look. Tiles that leave the rectangle,
  // and all of them when the pointer comes back onto B, show their look
  // from before the press again.
  void press(int tile);
  // False when nothing needs drawing (the press hit no tile).
  bool drag(int tile);
  void release();

  // ---- State -------------------------------------------------------------------
  const Grid& grid() const { return grid_; }
  const QByteArray& sss() const { return text_.text(); }
  const SurfaceText& surfaceText() const { return text_; }
  int look(int tile) const { return tiles_[size_t(tile)]->Shape(); }
  void setLook(int tile, int look) { tiles_[size_t(tile)]->setShape(look); }
  int oldtile() const { return oldtile_; }
  int toggleShape() const { return toggleShape_; }
  // objj: 0 the camera reference, 1..1089 the tiles.
  const Object3DRef& objj(int index) const { return index == 0 ? cameraReference_ : tiles_[size_t(index)]; }
  const Object3DRef& surface() const { return ob_; }
  const Group3DRef& group() const { return group_; }
  Ozi3DSpace& view() { return view_; }
  // Where every tile stands now, tiles 1 to 1089 in order.
  std::vector<Vector3D> tilePositions() const;

private:
  void addSelectionSquares(const Templates& templates);
  // Reads text into a new shape of the surface, drops the older shapes.
  void replaceSurfaceShape(const QByteArray& text, bool keepTexture);
  void rebuildSurface();
  void placeTile(int point);
  void deselectAll();

  Ozi3DSpace& view_;
  Grid grid_;
  Grid oldGrid_;
  bool canUndo_ = false;
  SurfaceText text_;
  Picture texture_;  // decoded from the text when it was set
  Object3DRef ob_;
  Object3DRef cameraReference_;
  Group3DRef group_;
  std::array<Object3DRef, kSlots> tiles_;
  std::unordered_map<const Element3D*, int> tileIndex_;
  std::array<int, kSlots> myOldObjShape_{};
  int oldtile_ = 0;
  int toggleShape_ = 0;
};

}  // namespace Deform
