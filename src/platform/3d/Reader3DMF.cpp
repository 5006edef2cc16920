// The groups of 3DMF text, as Apple's 3D Metafile reference gives them:
//
//   BeginGroup ( DisplayGroup ( ) )  members...  EndGroup ( )
//   Container ( DisplayGroup ( )  members... )
//
// The other jobs of the reading each have their own file: the text's
// tokens (Tokens3DMF), transforms, attributes, textures (PixmapTexture),
// geometries, and the mesh a geometry becomes (MeshBuilder3DMF).

#include "platform/3d/Reader3DMF.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/3d/Attributes3DMF.h"
#include "platform/3d/Geometry3DMF.h"
#include "platform/3d/MeshBuilder3DMF.h"
#include "platform/3d/Texture3DMF.h"
#include "platform/3d/Tokens3DMF.h"
#include "platform/3d/Transform3DMF.h"

namespace {

using namespace Text3DMF;

// What a group's objects take from the state objects before them.
struct GroupState {
  Affine transform;
  Attributes attributes;
  bool unlit = false;
};

bool isGroupKind(std::string_view name) {
  return name == "DisplayGroup" || name == "OrderedDisplayGroup" || name == "ListGroup" || name == "Group" ||
         name == "IOProxyDisplayGroup" || name == "LightGroup" || name == "InfoGroup";
}

// The top level, groups and containers: which objects are shapes, which
// change the state of the group they stand in, and where a group ends.
class Reader {
public:
  Reader(const char* text, size_t length) : tokens_(text, length) {}

  std::shared_ptr<Shape3D> run() {
    shape_ = std::make_shared<Shape3D>();
    std::vector<GroupState> stack(1);
    while (true) {
      tokens_.skipSpace();
      tokens_.skipReferences();
      if (tokens_.atEnd()) break;
      if (tokens_.peek() == ')') fail(QStringLiteral("unbalanced brackets: a \")\" closes nothing"));
      readGroupMember(stack, 0);
    }
    return shape_;
  }

private:
  // One object of a group (or of the top level): shapes are emitted, state
  // objects change the innermost group's state.
  void readGroupMember(std::vector<GroupState>& stack, int depth) {
    checkNesting(depth);
    const std::string_view name = tokens_.objectName();
    tokens_.expectOpen();
    GroupState& state = stack.back();
    if (name == "Container") {
      readContainer(stack, depth + 1);
    } else if (name == "BeginGroup") {
      tokens_.skipRest();
      if (stack.size() > size_t(kMaxNesting)) fail(QStringLiteral("groups are nested too deeply"));
      stack.push_back(stack.back());
    } else if (name == "EndGroup") {
      tokens_.skipRest();
      if (stack.size() > 1) stack.pop_back();
    } else if (isGeometry(name)) {
      Geometry geometry;
      readCountedGeometry(name, geometry);
      addMesh(geometry, state);
    } else if (readTransform(tokens_, name, state.transform)) {
    } else if (readAttribute(tokens_, name, state.attributes, depth)) {
    } else if (name == "NULLIllumination") {
      state.unlit = true;
      tokens_.skipRest();
    } else if (name == "LambertIllumination" || name == "PhongIllumination") {
      state.unlit = false;
      tokens_.skipRest();
    } else {
      tokens_.skipRest();
    }
  }

  void readContainer(std::vector<GroupState>& stack, int depth) {
    checkNesting(depth);
    if (tokens_.atClose()) {
      tokens_.close();
      return;
    }
    const std::string_view first = tokens_.objectName();
    tokens_.expectOpen();
    GroupState& state = stack.back();
    if (isGeometry(first)) {
      Geometry geometry;
      readCountedGeometry(first, geometry);
      while (!tokens_.atClose()) readGeometryChild(tokens_, geometry, depth + 1);
      tokens_.close();
      addMesh(geometry, state);
    } else if (first == "AttributeSet") {
      tokens_.skipRest();
      Attributes set;
      readAttributeSetRest(tokens_, set, depth + 1);
      state.attributes.mergeFrom(set);
    } else if (first == "TextureShader") {
      tokens_.skipRest();
      std::optional<Picture> texture;
      while (!tokens_.atClose()) {
        const std::string_view name = tokens_.objectName();
        tokens_.expectOpen();
        if (name == "PixmapTexture")
          texture = readPixmapTexture(tokens_);
        else
          tokens_.skipRest();
      }
      tokens_.close();
      if (texture) state.attributes.texture = texture;
    } else if (isGroupKind(first)) {
      tokens_.skipRest();
      // The group's state ends with the container, even if an EndGroup
      // inside it already ended it; an outer state is never dropped here.
      const size_t outer = stack.size();
      stack.push_back(stack.back());
      while (!tokens_.atClose()) readGroupMember(stack, depth + 1);
      tokens_.close();
      if (stack.size() > outer) stack.resize(outer);
    } else {
      tokens_.skipRest();
      tokens_.skipRest();  // the rest of the container
    }
  }

  // A geometry, counted against the limit for the whole text.
  void readCountedGeometry(std::string_view name, Geometry& geometry) {
    readGeometry(tokens_, name, geometry);
    total_ += qint64(geometry.positions.size()) + qint64(geometry.triangles.size());
    if (total_ > kMax3DMFElements) fail(QStringLiteral("the model holds more points and triangles than allowed"));
  }

  void addMesh(Geometry& geometry, const GroupState& state) {
    if (std::shared_ptr<Trimesh> mesh = buildMesh(geometry, state.transform, state.attributes, state.unlit))
      shape_->meshes.push_back(std::move(mesh));
  }

  Tokens tokens_;
  std::shared_ptr<Shape3D> shape_;
  qint64 total_ = 0;
};

bool isBinary3DMF(const char* text, size_t length) { return length >= 4 && std::memcmp(text, "3DMF", 4) == 0; }

}  // namespace

bool looksLike3DMF(const char* text, size_t length) {
  if (isBinary3DMF(text, length)) return true;
  Tokens tokens(text, length);
  tokens.skipSpace();
  return std::string_view(text, length).substr(size_t(tokens.offset())).starts_with("3DMetafile");
}

Read3DMFResult read3DMF(const char* text, size_t length) {
  Read3DMFResult result;
  if (isBinary3DMF(text, length)) {
    result.error = QStringLiteral("binary 3DMF files are not supported");
    return result;
  }
  try {
    Reader reader(text, length);
    result.shape = reader.run();
  } catch (const ReadError& error) {
    result.error = error.message;
  } catch (const std::bad_alloc&) {
    result.error = QStringLiteral("not enough memory to read the model");
  }
  return result;
}
