#pragma once
// The scene objects of the 3D layer: Element3D (anything placed in space),
// Trimesh (an editable triangle mesh with its Material), Object3D (a list of
// shapes read from 3DMF text, drawing one of them) and Group3D (a list of
// elements moved and turned together).
//
// Placement: an element is drawn scaled (uniformly, about its own origin),
// then turned by Orientation, then moved to Position:
//     world = Position + Orientation.Transform(Scale * local)
// Pitch, Yaw and Roll turn about the element's own X, Y and Z axes as its
// current orientation carries them (composed after that orientation), by the
// right-hand rule. An element looks along its own +Z axis with its own +Y up;
// MoveForward moves it along that +Z axis.
//
// Objects are shared (std::shared_ptr) the way the program's windows pass
// them around: Position and Orientation are the element's own live values.

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "platform/3d/Vector3D.h"
#include "platform/Picture.h"

class Group3D;

// Bounds of an element in world coordinates. kind 0 fills the box, kind 1
// also the bounding sphere (Center, Radius); an empty element has radius 0.
struct Bounds3D {
  Vector3D Min, Max, Center;
  double Radius = 0;
  bool IsEmpty = true;
};

// Surface look of one mesh. Colours are 0xRRGGBB. Texture is drawn instead
// of the diffuse colour when it is not null; a texture with a mask is
// partly see-through (mask 255 = clear, as everywhere in the program).
// Transparency is the opacity of the whole mesh, 1 = opaque (the 3DMF
// TransparencyColor convention). Unlit meshes show their colour as is.
struct Material {
  QRgb DiffuseColor = 0xffffff;
  QRgb SpecularColor = 0xffffff;
  double Transparency = 1.0;
  bool Unlit = false;
  Picture Texture;
};

struct TriangleIndices {
  quint32 A = 0, B = 0, C = 0;
};

struct TextureUV {
  float U = 0, V = 0;
};

class Element3D {
public:
  virtual ~Element3D() = default;

  Vector3D Position;
  Quaternion Orientation;
  bool Visible = true;
  bool RenderBackFaces = false;
  Bounds3D Bounds;

  // Uniform scale. Reading gives the magnitude of the factor last set; a
  // negative factor draws the element point-reflected through its origin.
  double Scale() const { return scale_ < 0 ? -double(scale_) : double(scale_); }
  void setScale(double factor) { scale_ = float(factor); }
  float signedScale() const { return scale_; }

  void Pitch(double radians);
  void Yaw(double radians);
  void Roll(double radians);
  void MoveForward(double distance);

  // Bounds of what the element draws, in world coordinates (kind 1 adds the
  // bounding sphere; any other kind gives the box only).
  virtual Bounds3D ComputeBounds(int kind) const;

protected:
  void turnAboutOwnAxis(double x, double y, double z, double radians);
  float scale_ = 1;
};

// A triangle mesh with editable lists. VertexNormals and VertexUVs are used
// only while HasVertexNormals / HasVertexUVs are set and the lists are as
// long as VertexPositions; FaceColors (0xRRGGBB per triangle), when as long
// as Triangles, replace the diffuse colour triangle by triangle. A triangle
// whose index is out of range is skipped when drawn.
//
// Front faces wind counter-clockwise seen from the front (the 3DMF rule).
// Texture coordinates follow 3DMF too: (0, 0) is the bottom-left corner of
// the picture, (1, 1) its top-right, and they repeat outside 0..1.
class Trimesh : public Element3D {
public:
  std::vector<Vector3D> VertexPositions;
  std::vector<Vector3D> VertexNormals;
  std::vector<TextureUV> VertexUVs;
  std::vector<TriangleIndices> Triangles;
  std::vector<QRgb> FaceColors;
  bool HasVertexNormals = false;
  bool HasVertexUVs = false;
  ::Material Material;

  int VertexCount() const { return int(VertexPositions.size()); }
  int TriangleCount() const { return int(Triangles.size()); }
  void SetVector(int index, const Vector3D& position) {
    if (index >= 0 && index < VertexCount()) VertexPositions[size_t(index)] = position;
  }

  Bounds3D ComputeBounds(int kind) const override;
};

using TrimeshRef = std::shared_ptr<Trimesh>;

// One shape of an object: the meshes read from one 3DMF text (or one
// picture). Shapes are shared between an object and its clones.
struct Shape3D {
  std::vector<TrimeshRef> meshes;
};

class Object3D : public Element3D {
public:
  // Reads 3DMF text and appends (insertPosition -1, or out of range) or
  // inserts one new shape holding everything it read. Unknown objects are
  // skipped. A text that is broken (truncated, unbalanced, wrong counts,
  // indexes out of range, bad texture, absurd sizes) contributes nothing: the
  // new shape is empty, the result is false and lastError() says why. The
  // empty shape keeps the shape numbers of later calls as callers expect.
  bool AddShapeFromString(const QByteArray& text, int insertPosition = -1);
  bool AddShapeFromString(const QString& text, int insertPosition = -1);
  bool AddShapeFromFile(const QString& path, int insertPosition = -1);
  // A flat rectangle of the picture's size times `scale`, centred on the
  // origin in the XY plane, facing +Z, showing the picture upright to a
  // viewer on the +Z side.
  void AddShapePicture(const Picture& picture, double scale, int insertPosition = -1);

  int ShapeCount() const { return int(shapes_.size()); }
  // Drops one shape (its meshes and textures, unless a clone shares them);
  // the drawn shape index is clamped again.
  void RemoveShape(int index);
  // Index of the shape drawn; setting it clamps into 0 .. ShapeCount - 1.
  int Shape() const { return shape_; }
  void setShape(int index);

  // The meshes and materials of the drawn shape (Material(i) is the
  // material of Trimesh(i)). Out-of-range indexes give null / a dummy.
  int TrimeshCount() const;
  TrimeshRef Trimesh(int index) const;
  int MaterialCount() const { return TrimeshCount(); }
  ::Material& Material(int index);

  // A new object with the same placement that shares this object's shapes.
  std::shared_ptr<Object3D> Clone() const;

  const QString& lastError() const { return lastError_; }
  const Shape3D* currentShape() const;

  Bounds3D ComputeBounds(int kind) const override;

private:
  void insertShape(std::shared_ptr<Shape3D> shape, int insertPosition);

  std::vector<std::shared_ptr<Shape3D>> shapes_;
  int shape_ = 0;
  QString lastError_;
  ::Material spareMaterial_;
};

using Object3DRef = std::shared_ptr<Object3D>;

// A list of elements. The group draws nothing itself: its members are drawn
// where their own placement puts them. Update applies the change of the
// group's Position and Orientation since the previous Update (a new group
// counts as standing at the origin, unturned) to every member: it moves
// them by the change of position and turns them, position and orientation,
// about the group's position by the change of orientation.
class Group3D : public Element3D {
public:
  void Append(std::shared_ptr<Element3D> element);
  // Removes the first occurrence; false when the element is not a member.
  bool Remove(const std::shared_ptr<Element3D>& element);
  void RemoveAll() { members_.clear(); }
  int Count() const { return int(members_.size()); }
  std::shared_ptr<Element3D> Item(int index) const;
  const std::vector<std::shared_ptr<Element3D>>& members() const { return members_; }
  void Update();

  Bounds3D ComputeBounds(int kind) const override;

private:
  friend void applyGroupChange(Element3D&, const Vector3D&, const Vector3D&, const Quaternion&);
  std::vector<std::shared_ptr<Element3D>> members_;
  Vector3D lastPosition_;
  Quaternion lastOrientation_;
};

using Group3DRef = std::shared_ptr<Group3D>;
using Element3DRef = std::shared_ptr<Element3D>;

// The 4 x 3 placement of an element: world = rotation * (scale * p) + position
// (row-major 3 x 3 rotation already multiplied by the scale, then the
// translation).
struct Placement {
  float m[12];
  static Placement of(const Element3D& element);
  Vector3D apply(const Vector3D& p) const {
    return Vector3D::fromFloats(m[0] * p.X + m[1] * p.Y + m[2] * p.Z + m[9],
                                m[3] * p.X + m[4] * p.Y + m[5] * p.Z + m[10],
                                m[6] * p.X + m[7] * p.Y + m[8] * p.Z + m[11]);
  }
};
