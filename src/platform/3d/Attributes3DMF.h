#pragma once
// The attributes of 3DMF text, as Apple's 3D Metafile reference gives them
// (colours as red, green and blue from 0 to 1):
//
//   DiffuseColor ( r g b )       SpecularColor ( r g b )
//   TransparencyColor ( r g b )  1 1 1 is opaque
//   SurfaceUV ( u v )            ShadingUV ( u v )
//   Normal ( x y z )
//
// An attribute set is a container that begins with an empty AttributeSet
// and holds attributes, and may hold a surface shader:
//   Container ( AttributeSet ( ) DiffuseColor ( 1 0 0 ) ... )
//   Container ( TextureShader ( ) PixmapTexture ( ... ) )
// A geometry's vertices or faces take sets from an attribute set list:
//   Container ( VertexAttributeSetList ( n Include|Exclude k  i1 ... ik )
//               one attribute set per element ... )
// where the sets that follow belong to the k elements named (Include) or
// to all elements but them (Exclude), in order.

#include <QColor>
#include <QtGlobal>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/3d/Element3D.h"
#include "platform/3d/Tokens3DMF.h"

namespace Text3DMF {

struct Attributes {
  std::optional<QRgb> diffuse, specular;
  std::optional<double> transparency;
  std::optional<TextureUV> uv;
  std::optional<Vector3D> normal;
  std::optional<Picture> texture;

  void mergeFrom(const Attributes& other) {
    if (other.diffuse) diffuse = other.diffuse;
    if (other.specular) specular = other.specular;
    if (other.transparency) transparency = other.transparency;
    if (other.uv) uv = other.uv;
    if (other.normal) normal = other.normal;
    if (other.texture) texture = other.texture;
  }
};

inline QRgb colourFromUnit(double r, double g, double b) {
  auto channel = [](double v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return int(std::lround(v * 255));
  };
  return QRgb((channel(r) << 16) | (channel(g) << 8) | channel(b));
}

// An attribute object whose "(" has been read, put into `set`; false
// (nothing read) when the name is no attribute.
bool readAttribute(Tokens& tokens, std::string_view name, Attributes& set, int depth);

// The children of "Container ( AttributeSet ( ) ... )" after the set's word.
void readAttributeSetRest(Tokens& tokens, Attributes& set, int depth);

// "XAttributeSetList ( n Include|Exclude k indices... )" then one set per
// listed element, up to the container's ")": `elementCount` is what the
// list's n must be.
void readAttributeSetList(Tokens& tokens, std::vector<Attributes>& sets, int elementCount, int depth);

}  // namespace Text3DMF
