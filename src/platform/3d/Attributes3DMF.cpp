#include "platform/3d/Attributes3DMF.h"

#include <algorithm>

#include "platform/3d/Texture3DMF.h"

namespace Text3DMF {

bool readAttribute(Tokens& tokens, std::string_view name, Attributes& set, int depth) {
  if (name == "DiffuseColor" || name == "SpecularColor" || name == "TransparencyColor" || name == "Transparency") {
    const double r = tokens.number("a colour"), g = tokens.number("a colour"), b = tokens.number("a colour");
    tokens.expectClose("a colour");
    if (name == "DiffuseColor")
      set.diffuse = colourFromUnit(r, g, b);
    else if (name == "SpecularColor")
      set.specular = colourFromUnit(r, g, b);
    else
      set.transparency = std::clamp((r + g + b) / 3, 0.0, 1.0);
    return true;
  }
  if (name == "SurfaceUV" || name == "ShadingUV") {
    TextureUV uv;
    uv.U = tokens.real("a UV");
    uv.V = tokens.real("a UV");
    tokens.expectClose("a UV");
    set.uv = uv;
    return true;
  }
  if (name == "Normal") {
    Vector3D n = tokens.point("a normal");
    tokens.expectClose("a normal");
    n.Normalize();
    set.normal = n;
    return true;
  }
  if (name == "Container") {
    // A surface shader inside an attribute set: Container ( TextureShader ( ) PixmapTexture ( ... ) ).
    checkNesting(depth);
    if (tokens.atClose()) {
      tokens.close();
      return true;
    }
    const std::string_view first = tokens.objectName();
    tokens.expectOpen();
    tokens.skipRest();
    while (!tokens.atClose()) {
      const std::string_view child = tokens.objectName();
      tokens.expectOpen();
      if (first == "TextureShader" && child == "PixmapTexture") {
        if (std::optional<Picture> texture = readPixmapTexture(tokens)) set.texture = std::move(texture);
      } else if (first == "AttributeSet" && readAttribute(tokens, child, set, depth + 1)) {
      } else
        tokens.skipRest();
    }
    tokens.close();
    return true;
  }
  return false;
}

void readAttributeSetRest(Tokens& tokens, Attributes& set, int depth) {
  checkNesting(depth);
  while (!tokens.atClose()) {
    const std::string_view name = tokens.objectName();
    tokens.expectOpen();
    if (!readAttribute(tokens, name, set, depth + 1)) tokens.skipRest();
  }
  tokens.close();
}

void readAttributeSetList(Tokens& tokens, std::vector<Attributes>& sets, int elementCount, int depth) {
  const quint32 n = tokens.unsignedNumber("an attribute set list");
  if (qint64(n) != qint64(elementCount)) fail(QStringLiteral("wrong count in an attribute set list"));
  const std::string_view packing = tokens.enumWord("an attribute set list");
  const quint32 k = tokens.count("an attribute set list", 2);
  std::vector<char> listed(n, 0);
  for (quint32 i = 0; i < k; ++i) {
    const quint32 index = tokens.unsignedNumber("an attribute set list");
    if (index >= n) fail(QStringLiteral("an attribute set list names an element out of range"));
    listed[index] = 1;
  }
  tokens.expectClose("an attribute set list");
  const bool include = packing == "Include";
  if (!include && packing != "Exclude") fail(QStringLiteral("an attribute set list is neither Include nor Exclude"));
  sets.assign(n, Attributes());
  quint32 next = 0;
  auto nextElement = [&]() -> quint32 {
    while (next < n && bool(listed[next]) != include) ++next;
    if (next >= n) fail(QStringLiteral("wrong count: more attribute sets than the list names"));
    return next++;
  };
  while (!tokens.atClose()) {
    const std::string_view name = tokens.objectName();
    tokens.expectOpen();
    if (name == "AttributeSet") {
      tokens.skipRest();
      nextElement();
    } else if (name == "Container") {
      const quint32 element = nextElement();
      if (tokens.atClose()) {
        tokens.close();
        continue;
      }
      const std::string_view first = tokens.objectName();
      tokens.expectOpen();
      tokens.skipRest();
      if (first == "AttributeSet")
        readAttributeSetRest(tokens, sets[element], depth + 1);
      else
        tokens.skipRest();
    } else {
      tokens.skipRest();
    }
  }
  tokens.close();
}

}  // namespace Text3DMF
