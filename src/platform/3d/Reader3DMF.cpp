#include "platform/3d/Reader3DMF.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// Thrown inside the reader only; read3DMF turns it into the error text.
struct ReadError {
  QString message;
};

[[noreturn]] void fail(const QString& message) { throw ReadError{message}; }

constexpr int kMaxNesting = 200;

// Affine transform acting on column vectors: p' = a * p + t.
struct Affine {
  double a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double t[3] = {0, 0, 0};

  // The transform that applies `local` first, then this one.
  Affine then(const Affine& local) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        r.a[i * 3 + j] = a[i * 3] * local.a[j] + a[i * 3 + 1] * local.a[3 + j] + a[i * 3 + 2] * local.a[6 + j];
      r.t[i] = a[i * 3] * local.t[0] + a[i * 3 + 1] * local.t[1] + a[i * 3 + 2] * local.t[2] + t[i];
    }
    return r;
  }
  bool isIdentity() const {
    static const Affine identity;
    return std::memcmp(a, identity.a, sizeof a) == 0 && t[0] == 0 && t[1] == 0 && t[2] == 0;
  }
  Vector3D point(const Vector3D& p) const {
    return Vector3D(a[0] * p.X + a[1] * p.Y + a[2] * p.Z + t[0], a[3] * p.X + a[4] * p.Y + a[5] * p.Z + t[1],
                    a[6] * p.X + a[7] * p.Y + a[8] * p.Z + t[2]);
  }
  // Normals go through the cofactor matrix (the inverse transpose up to a
  // factor), then are made unit length again.
  Vector3D normal(const Vector3D& n) const {
    const double c[9] = {a[4] * a[8] - a[5] * a[7], a[5] * a[6] - a[3] * a[8], a[3] * a[7] - a[4] * a[6],
                         a[2] * a[7] - a[1] * a[8], a[0] * a[8] - a[2] * a[6], a[1] * a[6] - a[0] * a[7],
                         a[1] * a[5] - a[2] * a[4], a[2] * a[3] - a[0] * a[5], a[0] * a[4] - a[1] * a[3]};
    Vector3D r(c[0] * n.X + c[1] * n.Y + c[2] * n.Z, c[3] * n.X + c[4] * n.Y + c[5] * n.Z,
               c[6] * n.X + c[7] * n.Y + c[8] * n.Z);
    r.Normalize();
    return r;
  }
};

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

struct GroupState {
  Affine transform;
  Attributes attributes;
  bool unlit = false;
};

bool isFinite(const Vector3D& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

QRgb colourFromUnit(double r, double g, double b) {
  auto channel = [](double v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return int(std::lround(v * 255));
  };
  return QRgb((channel(r) << 16) | (channel(g) << 8) | channel(b));
}

// Mesh data of one geometry before it becomes a Trimesh.
struct Geometry {
  std::vector<Vector3D> positions;
  std::vector<TriangleIndices> triangles;
  std::vector<Vector3D> normals;          // per vertex, when complete
  std::vector<TextureUV> uvs;             // per vertex, when complete
  std::vector<std::optional<QRgb>> vertexColours;
  std::vector<std::optional<QRgb>> faceColours;
  std::vector<Attributes> vertexSets;     // from a vertex attribute set list
  std::vector<Attributes> faceSets;       // per face (the geometry's own faces)
  Attributes own;                         // the geometry's own attribute set
  int faceCountForSets = 0;               // faces as the attribute set list counts them
  std::vector<int> faceOfTriangle;        // which counted face each triangle came from
};

class Reader {
public:
  Reader(const char* text, size_t length) : p_(text), end_(text + length) {}

  std::shared_ptr<Shape3D> run() {
    shape_ = std::make_shared<Shape3D>();
    std::vector<GroupState> stack(1);
    while (true) {
      skipSpace();
      skipReferences();
      if (p_ >= end_) break;
      if (*p_ == ')') fail(QStringLiteral("unbalanced brackets: a \")\" closes nothing"));
      readGroupMember(stack, 0);
    }
    return shape_;
  }

private:
  // ---- lexical level -------------------------------------------------------

  void skipSpace() {
    while (p_ < end_) {
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c <= ' ') {
        ++p_;
      } else if (c == '#') {
        while (p_ < end_ && *p_ != '\r' && *p_ != '\n') ++p_;
      } else {
        break;
      }
    }
  }

  size_t remaining() const { return size_t(end_ - p_); }

  static bool isWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool isWordChar(char c) { return isWordStart(c) || (c >= '0' && c <= '9'); }

  std::string_view rawWord() {
    skipSpace();
    if (p_ >= end_) fail(QStringLiteral("the text ends in the middle of an object"));
    // Names may begin with a digit ("3DMetafile").
    if (!isWordChar(*p_)) fail(QStringLiteral("an object name was expected at offset %1").arg(offset()));
    const char* start = p_;
    while (p_ < end_ && isWordChar(*p_)) ++p_;
    return std::string_view(start, size_t(p_ - start));
  }

  // An object's name, skipping labels ("name:") in front of it.
  std::string_view objectName() {
    for (int labels = 0;; ++labels) {
      std::string_view word = rawWord();
      if (p_ < end_ && *p_ == ':' && labels < 16) {
        ++p_;
        continue;
      }
      return word;
    }
  }

  qint64 offset() const { return qint64(p_ - begin_); }

  void expectOpen() {
    skipSpace();
    if (p_ >= end_) fail(QStringLiteral("the text ends in the middle of an object"));
    if (*p_ != '(') fail(QStringLiteral("\"(\" expected at offset %1").arg(offset()));
    ++p_;
  }

  // A reference to a labelled object ("name>") stands where an object may
  // stand; the objects it names are read where they are defined.
  void skipReferences() {
    while (p_ < end_ && isWordChar(*p_)) {
      const char* q = p_;
      while (q < end_ && isWordChar(*q)) ++q;
      if (q >= end_ || *q != '>') return;
      p_ = q + 1;
      skipSpace();
    }
  }

  bool atClose() {
    skipSpace();
    skipReferences();
    if (p_ >= end_) fail(QStringLiteral("the text ends before an object's \")\""));
    return *p_ == ')';
  }

  void expectClose(const char* what) {
    if (!atClose()) fail(QStringLiteral("wrong count in %1: more data than its counts say").arg(QLatin1String(what)));
    ++p_;
  }

  double number(const char* what) {
    skipSpace();
    if (p_ >= end_) fail(QStringLiteral("the text ends inside %1").arg(QLatin1String(what)));
    if (*p_ == ')') fail(QStringLiteral("wrong count in %1: fewer numbers than its counts say").arg(QLatin1String(what)));
    const char* start = p_;
    if (*start == '+') ++start;
    double value = 0;
    auto [next, error] = std::from_chars(start, end_, value);
    if (error != std::errc() || next == start || !std::isfinite(value))
      fail(QStringLiteral("a number was expected in %1 at offset %2").arg(QLatin1String(what)).arg(offset()));
    p_ = next;
    return value;
  }

  // A number held as a float: 1e39 is a finite double but no finite float.
  float real(const char* what) {
    const float value = float(number(what));
    if (!std::isfinite(value))
      fail(QStringLiteral("a number in %1 is too large, at offset %2").arg(QLatin1String(what)).arg(offset()));
    return value;
  }

  quint32 unsignedNumber(const char* what) {
    const double value = number(what);
    if (value < 0 || value > 4294967295.0 || value != std::floor(value))
      fail(QStringLiteral("a count or index in %1 is not a whole number from 0").arg(QLatin1String(what)));
    return quint32(value);
  }

  // A count of items that each take at least `charsEach` characters of text:
  // a count the rest of the text cannot hold is refused before allocating.
  quint32 count(const char* what, size_t charsEach) {
    const quint32 n = unsignedNumber(what);
    if (qint64(n) > kMax3DMFElements || size_t(n) * charsEach > remaining() + charsEach)
      fail(QStringLiteral("the count %1 in %2 is larger than the text can hold").arg(n).arg(QLatin1String(what)));
    return n;
  }

  std::string_view enumWord(const char* what) {
    skipSpace();
    if (p_ >= end_ || !isWordStart(*p_)) fail(QStringLiteral("a word was expected in %1").arg(QLatin1String(what)));
    return rawWord();
  }

  // Skips the rest of an object whose "(" has been read, nested objects and
  // quoted strings included.
  void skipRest() {
    int depth = 1;
    while (p_ < end_) {
      const char c = *p_++;
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) return;
      } else if (c == '#') {
        while (p_ < end_ && *p_ != '\r' && *p_ != '\n') ++p_;
      } else if (c == '"') {
        while (p_ < end_ && *p_ != '"') ++p_;
        if (p_ < end_) ++p_;
      }
    }
    fail(QStringLiteral("unbalanced brackets: the text ends inside an object"));
  }

  Vector3D point(const char* what) {
    const float x = real(what), y = real(what), z = real(what);
    return Vector3D::fromFloats(x, y, z);
  }

  // ---- groups and containers -----------------------------------------------

  static bool isGeometry(std::string_view name) {
    return name == "TriMesh" || name == "TriGrid" || name == "Triangle" || name == "Polygon" || name == "Mesh";
  }
  static bool isGroupKind(std::string_view name) {
    return name == "DisplayGroup" || name == "OrderedDisplayGroup" || name == "ListGroup" || name == "Group" ||
           name == "IOProxyDisplayGroup" || name == "LightGroup" || name == "InfoGroup";
  }

  void enter(int depth) {
    if (depth > kMaxNesting) fail(QStringLiteral("objects are nested too deeply"));
  }

  // One object of a group (or of the top level): shapes are emitted, state
  // objects change the innermost group's state.
  void readGroupMember(std::vector<GroupState>& stack, int depth) {
    enter(depth);
    const std::string_view name = objectName();
    expectOpen();
    GroupState& state = stack.back();
    if (name == "Container") {
      readContainer(stack, depth + 1);
    } else if (name == "BeginGroup") {
      skipRest();
      if (stack.size() > size_t(kMaxNesting)) fail(QStringLiteral("groups are nested too deeply"));
      stack.push_back(stack.back());
    } else if (name == "EndGroup") {
      skipRest();
      if (stack.size() > 1) stack.pop_back();
    } else if (isGeometry(name)) {
      Geometry geometry;
      readGeometry(name, geometry);
      addMesh(geometry, state);
    } else if (readTransform(name, state.transform)) {
    } else if (readAttribute(name, state.attributes, depth)) {
    } else if (name == "NULLIllumination") {
      state.unlit = true;
      skipRest();
    } else if (name == "LambertIllumination" || name == "PhongIllumination") {
      state.unlit = false;
      skipRest();
    } else {
      skipRest();
    }
  }

  void readContainer(std::vector<GroupState>& stack, int depth) {
    enter(depth);
    if (atClose()) {
      ++p_;
      return;
    }
    const std::string_view first = objectName();
    expectOpen();
    GroupState& state = stack.back();
    if (isGeometry(first)) {
      Geometry geometry;
      readGeometry(first, geometry);
      while (!atClose()) readGeometryChild(geometry, depth + 1);
      ++p_;
      addMesh(geometry, state);
    } else if (first == "AttributeSet") {
      skipRest();
      Attributes set;
      readAttributeSetRest(set, depth + 1);
      state.attributes.mergeFrom(set);
    } else if (first == "TextureShader") {
      skipRest();
      std::optional<Picture> texture;
      while (!atClose()) {
        const std::string_view name = objectName();
        expectOpen();
        if (name == "PixmapTexture")
          texture = readPixmapTexture();
        else
          skipRest();
      }
      ++p_;
      if (texture) state.attributes.texture = texture;
    } else if (isGroupKind(first)) {
      skipRest();
      // The group's state ends with the container, even if an EndGroup
      // inside it already ended it; an outer state is never dropped here.
      const size_t outer = stack.size();
      stack.push_back(stack.back());
      while (!atClose()) readGroupMember(stack, depth + 1);
      ++p_;
      if (stack.size() > outer) stack.resize(outer);
    } else {
      skipRest();
      skipRest();  // the rest of the container
    }
  }

  // The children of "Container ( AttributeSet ( ) ... )" after the set's word.
  void readAttributeSetRest(Attributes& set, int depth) {
    enter(depth);
    while (!atClose()) {
      const std::string_view name = objectName();
      expectOpen();
      if (!readAttribute(name, set, depth + 1)) skipRest();
    }
    ++p_;
  }

  // An attribute object whose "(" has been read; false (nothing read) when
  // the name is no attribute.
  bool readAttribute(std::string_view name, Attributes& set, int depth) {
    if (name == "DiffuseColor" || name == "SpecularColor" || name == "TransparencyColor" || name == "Transparency") {
      const double r = number("a colour"), g = number("a colour"), b = number("a colour");
      expectClose("a colour");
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
      uv.U = real("a UV");
      uv.V = real("a UV");
      expectClose("a UV");
      set.uv = uv;
      return true;
    }
    if (name == "Normal") {
      Vector3D n = point("a normal");
      expectClose("a normal");
      n.Normalize();
      set.normal = n;
      return true;
    }
    if (name == "Container") {
      // A surface shader inside an attribute set: Container ( TextureShader ( ) PixmapTexture ( ... ) ).
      enter(depth);
      if (atClose()) {
        ++p_;
        return true;
      }
      const std::string_view first = objectName();
      expectOpen();
      skipRest();
      while (!atClose()) {
        const std::string_view child = objectName();
        expectOpen();
        if (first == "TextureShader" && child == "PixmapTexture") {
          if (std::optional<Picture> texture = readPixmapTexture()) set.texture = std::move(texture);
        } else if (first == "AttributeSet" && readAttribute(child, set, depth + 1)) {
        } else
          skipRest();
      }
      ++p_;
      return true;
    }
    return false;
  }

  bool readTransform(std::string_view name, Affine& transform) {
    Affine local;
    if (name == "Translate") {
      for (double& v : local.t) v = number("Translate");
    } else if (name == "Scale") {
      local.a[0] = number("Scale");
      local.a[4] = number("Scale");
      local.a[8] = number("Scale");
    } else if (name == "Rotate") {
      const std::string_view axis = enumWord("Rotate");
      const double angle = number("Rotate");
      rotation(axis == "X" ? 0 : axis == "Y" ? 1 : axis == "Z" ? 2 : -1, angle, local);
    } else if (name == "RotateAboutPoint") {
      const std::string_view axis = enumWord("RotateAboutPoint");
      const double angle = number("RotateAboutPoint");
      const Vector3D about = point("RotateAboutPoint");
      rotation(axis == "X" ? 0 : axis == "Y" ? 1 : axis == "Z" ? 2 : -1, angle, local);
      aboutPoint(about, local);
    } else if (name == "RotateAboutAxis") {
      const Vector3D origin = point("RotateAboutAxis");
      const Vector3D axis = point("RotateAboutAxis");
      const double angle = number("RotateAboutAxis");
      Quaternion q;
      q.SetRotateAboutAxis(axis.X, axis.Y, axis.Z, angle);
      fromQuaternion(q, local);
      aboutPoint(origin, local);
    } else if (name == "Quaternion") {
      const double w = number("Quaternion"), x = number("Quaternion"), y = number("Quaternion"),
                   z = number("Quaternion");
      fromQuaternion(Quaternion(w, x, y, z), local);
    } else if (name == "Matrix") {
      // 3DMF matrices act on row vectors: the translation is the last row.
      double m[16];
      for (double& v : m) v = number("Matrix");
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) local.a[i * 3 + j] = m[j * 4 + i];
        local.t[i] = m[12 + i];
      }
    } else {
      return false;
    }
    expectClose("a transform");
    transform = transform.then(local);
    return true;
  }

  static void rotation(int axis, double angle, Affine& local) {
    if (axis < 0) fail(QStringLiteral("a rotation names no axis X, Y or Z"));
    const double c = std::cos(angle), s = std::sin(angle);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    local.a[i * 3 + i] = c;
    local.a[i * 3 + j] = -s;
    local.a[j * 3 + i] = s;
    local.a[j * 3 + j] = c;
  }

  static void fromQuaternion(const Quaternion& q, Affine& local) {
    float m[9];
    q.toMatrix(m);
    for (int i = 0; i < 9; ++i) local.a[i] = m[i];
  }

  static void aboutPoint(const Vector3D& about, Affine& local) {
    for (int i = 0; i < 3; ++i)
      local.t[i] = about.X * (i == 0) + about.Y * (i == 1) + about.Z * (i == 2) -
                   (local.a[i * 3] * about.X + local.a[i * 3 + 1] * about.Y + local.a[i * 3 + 2] * about.Z);
  }

  // ---- geometries ----------------------------------------------------------

  void readGeometry(std::string_view name, Geometry& g) {
    if (name == "TriMesh")
      readTriMesh(g);
    else if (name == "TriGrid")
      readTriGrid(g);
    else if (name == "Triangle")
      readTriangle(g);
    else if (name == "Polygon")
      readPolygon(g);
    else
      readMesh(g);
    total_ += qint64(g.positions.size()) + qint64(g.triangles.size());
    if (total_ > kMax3DMFElements) fail(QStringLiteral("the model holds more points and triangles than allowed"));
  }

  void readTriMesh(Geometry& g) {
    const quint32 triangleCount = count("TriMesh", 6);
    unsignedNumber("TriMesh");  // triangle attribute types: the arrays say
    const quint32 edgeCount = count("TriMesh", 8);
    unsignedNumber("TriMesh");
    const quint32 pointCount = count("TriMesh", 6);
    unsignedNumber("TriMesh");
    g.triangles.resize(triangleCount);
    for (TriangleIndices& t : g.triangles) {
      t.A = unsignedNumber("TriMesh");
      t.B = unsignedNumber("TriMesh");
      t.C = unsignedNumber("TriMesh");
      if (t.A >= pointCount || t.B >= pointCount || t.C >= pointCount)
        fail(QStringLiteral("a TriMesh triangle uses a point index out of range"));
    }
    for (quint32 e = 0; e < edgeCount * 4; ++e) unsignedNumber("TriMesh");
    g.positions.resize(pointCount);
    for (Vector3D& v : g.positions) v = point("TriMesh");
    // The bounding box (6 numbers and a flag) may follow; nothing else may.
    int extra = 0;
    while (!atClose()) {
      if (isWordStart(*p_)) {
        rawWord();
      } else {
        number("TriMesh");
      }
      if (++extra > 7) fail(QStringLiteral("wrong count in TriMesh: more data than its counts say"));
    }
    ++p_;
    if (extra != 0 && extra != 6 && extra != 7)
      fail(QStringLiteral("wrong count in TriMesh: the data does not match its counts"));
    g.faceCountForSets = int(triangleCount);
  }

  void readTriGrid(Geometry& g) {
    const quint32 rows = count("TriGrid", 2), columns = count("TriGrid", 2);
    if (rows < 2 || columns < 2) fail(QStringLiteral("a TriGrid needs at least 2 rows and 2 columns"));
    const quint64 points = quint64(rows) * columns;
    if (points > quint64(kMax3DMFElements) || points * 6 > remaining() + 6)
      fail(QStringLiteral("the TriGrid's size is larger than the text can hold"));
    g.positions.resize(size_t(points));
    for (Vector3D& v : g.positions) v = point("TriGrid");
    expectClose("TriGrid");
    g.triangles.reserve(size_t(2 * (rows - 1) * (columns - 1)));
    for (quint32 r = 0; r + 1 < rows; ++r) {
      for (quint32 c = 0; c + 1 < columns; ++c) {
        const quint32 v00 = r * columns + c, v01 = v00 + 1, v10 = v00 + columns, v11 = v10 + 1;
        g.triangles.push_back({v00, v10, v01});
        g.triangles.push_back({v01, v10, v11});
      }
    }
    g.faceCountForSets = int(g.triangles.size());
  }

  void readTriangle(Geometry& g) {
    g.positions.resize(3);
    for (Vector3D& v : g.positions) v = point("Triangle");
    expectClose("Triangle");
    g.triangles.push_back({0, 1, 2});
    g.faceCountForSets = 1;
    g.faceOfTriangle.assign(1, 0);
  }

  void readPolygon(Geometry& g) {
    const quint32 n = count("Polygon", 6);
    if (n < 3) fail(QStringLiteral("a Polygon needs at least 3 points"));
    g.positions.resize(n);
    for (Vector3D& v : g.positions) v = point("Polygon");
    expectClose("Polygon");
    for (quint32 i = 1; i + 1 < n; ++i) g.triangles.push_back({0, i, i + 1});
    g.faceCountForSets = 1;
    g.faceOfTriangle.assign(g.triangles.size(), 0);
  }

  void readMesh(Geometry& g) {
    const quint32 vertexCount = count("Mesh", 6);
    g.positions.resize(vertexCount);
    for (Vector3D& v : g.positions) v = point("Mesh");
    const quint32 faceCount = count("Mesh", 2);
    unsignedNumber("Mesh");  // contours: negative face sizes mark them
    for (quint32 f = 0; f < faceCount; ++f) {
      const double size = number("Mesh");
      if (size != std::floor(size) || std::fabs(size) > double(vertexCount) + 1 || std::fabs(size) * 2 > double(remaining()) + 2)
        fail(QStringLiteral("wrong count in Mesh: a face size is out of range"));
      const quint32 n = quint32(std::fabs(size));
      std::vector<quint32> face(n);
      for (quint32& index : face) {
        index = unsignedNumber("Mesh");
        if (index >= vertexCount) fail(QStringLiteral("a Mesh face uses a vertex index out of range"));
      }
      if (size < 0) continue;  // a hole: not drawn
      for (quint32 i = 1; i + 1 < n; ++i) {
        g.triangles.push_back({face[0], face[i], face[i + 1]});
        g.faceOfTriangle.push_back(int(f));
      }
      if (qint64(g.triangles.size()) > kMax3DMFElements) fail(QStringLiteral("the Mesh has too many faces"));
    }
    g.faceCountForSets = int(faceCount);
    // Anything else in a mesh (corners, edges) is not read.
    skipRestOfObjectAfterData();
  }

  void skipRestOfObjectAfterData() {
    if (atClose()) {
      ++p_;
      return;
    }
    skipRest();
  }

  void readGeometryChild(Geometry& g, int depth) {
    enter(depth);
    const std::string_view name = objectName();
    expectOpen();
    if (name == "AttributeArray") {
      readAttributeArray(g);
    } else if (name == "Container") {
      if (atClose()) {
        ++p_;
        return;
      }
      const std::string_view first = objectName();
      expectOpen();
      if (first == "AttributeSet") {
        skipRest();
        readAttributeSetRest(g.own, depth + 1);
      } else if (first == "VertexAttributeSetList" || first == "FaceAttributeSetList") {
        readAttributeSetList(first == "VertexAttributeSetList" ? g.vertexSets : g.faceSets,
                             first == "VertexAttributeSetList" ? int(g.positions.size()) : g.faceCountForSets,
                             depth + 1);
      } else {
        skipRest();
        skipRest();
      }
    } else if (name == "AttributeSet") {
      skipRest();  // an empty set
    } else {
      skipRest();
    }
  }

  // "XAttributeSetList ( n Include|Exclude k indices... )" then one set per
  // listed element, up to the container's ")".
  void readAttributeSetList(std::vector<Attributes>& sets, int elementCount, int depth) {
    const quint32 n = unsignedNumber("an attribute set list");
    if (qint64(n) != qint64(elementCount)) fail(QStringLiteral("wrong count in an attribute set list"));
    const std::string_view packing = enumWord("an attribute set list");
    const quint32 k = count("an attribute set list", 2);
    std::vector<char> listed(n, 0);
    for (quint32 i = 0; i < k; ++i) {
      const quint32 index = unsignedNumber("an attribute set list");
      if (index >= n) fail(QStringLiteral("an attribute set list names an element out of range"));
      listed[index] = 1;
    }
    expectClose("an attribute set list");
    const bool include = packing == "Include";
    if (!include && packing != "Exclude") fail(QStringLiteral("an attribute set list is neither Include nor Exclude"));
    sets.assign(n, Attributes());
    quint32 next = 0;
    auto nextElement = [&]() -> quint32 {
      while (next < n && bool(listed[next]) != include) ++next;
      if (next >= n) fail(QStringLiteral("wrong count: more attribute sets than the list names"));
      return next++;
    };
    while (!atClose()) {
      const std::string_view name = objectName();
      expectOpen();
      if (name == "AttributeSet") {
        skipRest();
        nextElement();
      } else if (name == "Container") {
        const quint32 element = nextElement();
        if (atClose()) {
          ++p_;
          continue;
        }
        const std::string_view first = objectName();
        expectOpen();
        skipRest();
        if (first == "AttributeSet")
          readAttributeSetRest(sets[element], depth + 1);
        else
          skipRest();
      } else {
        skipRest();
      }
    }
    ++p_;
  }

  void readAttributeArray(Geometry& g) {
    const quint32 type = unsignedNumber("AttributeArray");
    unsignedNumber("AttributeArray");
    const quint32 position = unsignedNumber("AttributeArray");
    unsignedNumber("AttributeArray");
    unsignedNumber("AttributeArray");
    const size_t elements = position == 0 ? g.triangles.size() : position == 2 ? g.positions.size() : 0;
    if (elements == 0 || type == 0 || type > 8) {
      skipRest();
      return;
    }
    static const int kFloatsOfType[9] = {0, 2, 2, 3, 1, 3, 3, 1, 3};
    const int floats = kFloatsOfType[type];
    if (elements * size_t(floats) * 2 > remaining() + 2)
      fail(QStringLiteral("wrong count in AttributeArray: the text is too short"));
    if ((type == 1 || type == 2) && position == 2) {
      g.uvs.resize(elements);
      for (TextureUV& uv : g.uvs) {
        uv.U = real("AttributeArray");
        uv.V = real("AttributeArray");
      }
    } else if (type == 3 && position == 2) {
      g.normals.resize(elements);
      for (Vector3D& n : g.normals) {
        n = point("AttributeArray");
        n.Normalize();
      }
    } else if (type == 5) {
      auto& colours = position == 2 ? g.vertexColours : g.faceColours;
      colours.assign(elements, std::nullopt);
      for (auto& colour : colours) {
        const double r = number("AttributeArray"), gr = number("AttributeArray"), b = number("AttributeArray");
        colour = colourFromUnit(r, gr, b);
      }
    } else {
      for (size_t i = 0; i < elements * size_t(floats); ++i) number("AttributeArray");
    }
    skipRestOfObjectAfterData();
  }

  // ---- textures ------------------------------------------------------------

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads "0x..." groups up to the object's ")" into bytes.
  std::vector<unsigned char> rawData(size_t needed, size_t allowed) {
    std::vector<unsigned char> bytes;
    bytes.reserve(needed);
    while (true) {
      skipSpace();
      if (p_ >= end_) fail(QStringLiteral("the text ends inside a texture's pixel data"));
      if (*p_ == ')') break;
      if (end_ - p_ < 2 || p_[0] != '0' || (p_[1] != 'x' && p_[1] != 'X'))
        fail(QStringLiteral("a texture's pixel data holds something other than hexadecimal groups"));
      p_ += 2;
      while (p_ + 1 < end_) {
        const int high = hexValue(p_[0]);
        if (high < 0) break;
        const int low = hexValue(p_[1]);
        if (low < 0) fail(QStringLiteral("a texture's pixel data has an odd number of digits"));
        if (bytes.size() >= allowed)
          fail(QStringLiteral("the texture's pixel data is longer than its header says"));
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
        p_ += 2;
      }
      if (p_ < end_ && hexValue(*p_) >= 0) fail(QStringLiteral("a texture's pixel data has an odd number of digits"));
    }
    ++p_;
    return bytes;
  }

  // Null for a pixel format the layer does not decode: the object is passed
  // over and its material goes untextured, so the rest of the model (and
  // the swapper's list of its other textures) still opens.
  std::optional<Picture> readPixmapTexture() {
    const quint32 width = unsignedNumber("PixmapTexture"), height = unsignedNumber("PixmapTexture");
    const quint32 rowBytes = unsignedNumber("PixmapTexture"), pixelSize = unsignedNumber("PixmapTexture");
    const std::string_view type = enumWord("PixmapTexture");
    enumWord("PixmapTexture");  // bit order: no meaning for whole-byte pixels
    const std::string_view byteOrder = enumWord("PixmapTexture");
    if (!Picture::sizeIsAcceptable(width, height))
      fail(QStringLiteral("the texture size %1 x %2 is not acceptable").arg(width).arg(height));
    int bytesPerPixel = 0;
    if ((type == "RGB32" || type == "ARGB32") && pixelSize == 32)
      bytesPerPixel = 4;
    else if ((type == "RGB16" || type == "ARGB16" || type == "RGB16_565") && pixelSize == 16)
      bytesPerPixel = 2;
    else if (type == "RGB24" && pixelSize == 24)
      bytesPerPixel = 3;
    else {
      skipRest();
      return std::nullopt;
    }
    // Rows may be padded, but not by more than any writer aligns them.
    if (quint64(rowBytes) < quint64(width) * quint64(bytesPerPixel) ||
        quint64(rowBytes) > quint64(width) * quint64(bytesPerPixel) + 64)
      fail(QStringLiteral("the texture's row bytes do not fit its width"));
    const quint64 needed = quint64(rowBytes) * (height - 1) + quint64(width) * quint64(bytesPerPixel);
    if (needed * 2 > remaining())
      fail(QStringLiteral("the texture's header names more pixels than its data holds"));
    // 3DMF pads raw data to whole 4-byte words.
    const quint64 full = quint64(rowBytes) * height + 3;
    std::vector<unsigned char> data = rawData(size_t(needed), size_t(full));
    if (data.size() < needed) fail(QStringLiteral("the texture's data holds fewer pixels than its header says"));

    Picture picture{int(width), int(height)};
    if (picture.isNull()) fail(QStringLiteral("no memory for a texture of %1 x %2").arg(width).arg(height));
    const bool little = byteOrder == "LittleEndian";
    const bool hasAlpha = type == "ARGB32" || type == "ARGB16";
    bool anyAlpha = false;
    std::vector<unsigned char> alpha(hasAlpha ? size_t(width) * height : 0, 255);
    for (quint32 y = 0; y < height; ++y) {
      const unsigned char* source = data.data() + size_t(y) * rowBytes;
      quint32* target = picture.row(int(y));
      for (quint32 x = 0; x < width; ++x, source += bytesPerPixel) {
        quint32 v = 0;
        if (little)
          for (int b = bytesPerPixel - 1; b >= 0; --b) v = (v << 8) | source[b];
        else
          for (int b = 0; b < bytesPerPixel; ++b) v = (v << 8) | source[b];
        quint32 r, g, b, a = 255;
        if (bytesPerPixel == 4) {
          a = v >> 24;
          r = (v >> 16) & 255;
          g = (v >> 8) & 255;
          b = v & 255;
        } else if (bytesPerPixel == 3) {
          r = v >> 16;
          g = (v >> 8) & 255;
          b = v & 255;
        } else if (type == "RGB16_565") {
          r = (v >> 11) & 31;
          g = (v >> 5) & 63;
          b = v & 31;
          r = (r << 3) | (r >> 2);
          g = (g << 2) | (g >> 4);
          b = (b << 3) | (b >> 2);
        } else {
          a = (v & 0x8000) ? 255 : 0;
          r = (v >> 10) & 31;
          g = (v >> 5) & 31;
          b = v & 31;
          r = (r << 3) | (r >> 2);
          g = (g << 3) | (g >> 2);
          b = (b << 3) | (b >> 2);
        }
        target[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        if (hasAlpha) {
          alpha[size_t(y) * width + x] = static_cast<unsigned char>(a);
          anyAlpha = anyAlpha || a != 255;
        }
      }
    }
    if (anyAlpha) {
      QImage& mask = picture.Mask();
      for (quint32 y = 0; y < height; ++y) {
        uchar* line = mask.scanLine(int(y));
        for (quint32 x = 0; x < width; ++x) line[x] = uchar(255 - alpha[size_t(y) * width + x]);
      }
    }
    return picture;
  }

  // ---- turning a geometry into a mesh --------------------------------------

  void addMesh(Geometry& g, const GroupState& state) {
    if (g.triangles.empty()) return;
    Attributes look = state.attributes;
    look.mergeFrom(g.own);

    auto mesh = std::make_shared<Trimesh>();
    const bool transform = !state.transform.isIdentity();
    mesh->VertexPositions.resize(g.positions.size());
    for (size_t i = 0; i < g.positions.size(); ++i)
      mesh->VertexPositions[i] = transform ? state.transform.point(g.positions[i]) : g.positions[i];
    // A transform can take finite points out of float range, and a degenerate
    // one turns normals into NaN; neither may reach the renderer.
    for (const Vector3D& p : mesh->VertexPositions)
      if (!isFinite(p)) fail(QStringLiteral("a transform moves a point out of range"));
    mesh->Triangles = std::move(g.triangles);

    const size_t n = g.positions.size();
    bool setsHaveNormals = !g.vertexSets.empty(), setsHaveUVs = !g.vertexSets.empty();
    for (const Attributes& set : g.vertexSets) {
      setsHaveNormals = setsHaveNormals && set.normal.has_value();
      setsHaveUVs = setsHaveUVs && set.uv.has_value();
    }
    if (g.normals.size() != n && setsHaveNormals) {
      g.normals.resize(n);
      for (size_t i = 0; i < n; ++i) g.normals[i] = *g.vertexSets[i].normal;
    }
    if (g.uvs.size() != n && setsHaveUVs) {
      g.uvs.resize(n);
      for (size_t i = 0; i < n; ++i) g.uvs[i] = *g.vertexSets[i].uv;
    }
    if (g.normals.size() == n) {
      mesh->HasVertexNormals = true;
      mesh->VertexNormals.resize(n);
      for (size_t i = 0; i < n; ++i) {
        Vector3D& normal = mesh->VertexNormals[i];
        normal = transform ? state.transform.normal(g.normals[i]) : g.normals[i];
        if (!isFinite(normal)) fail(QStringLiteral("a transform makes a normal out of range"));
      }
    }
    if (g.uvs.size() == n) {
      mesh->HasVertexUVs = true;
      mesh->VertexUVs = std::move(g.uvs);
    }

    // Colours triangle by triangle: a face colour, else the mean of the
    // vertex colours (vertex sets count too), else the material's colour.
    const size_t triangleCount = mesh->Triangles.size();
    bool anyColour = false;
    std::vector<QRgb> faceColours(triangleCount, look.diffuse.value_or(0xffffff));
    for (size_t t = 0; t < triangleCount; ++t) {
      const int face = g.faceOfTriangle.empty() ? int(t) : g.faceOfTriangle[t];
      std::optional<QRgb> colour;
      if (t < g.faceColours.size()) colour = g.faceColours[t];
      if (!colour && face >= 0 && size_t(face) < g.faceSets.size()) colour = g.faceSets[size_t(face)].diffuse;
      if (!colour) {
        const TriangleIndices& tri = mesh->Triangles[t];
        int sum[3] = {0, 0, 0}, found = 0;
        for (quint32 v : {tri.A, tri.B, tri.C}) {
          std::optional<QRgb> c;
          if (v < g.vertexColours.size()) c = g.vertexColours[v];
          if (!c && v < g.vertexSets.size()) c = g.vertexSets[v].diffuse;
          if (!c) continue;
          sum[0] += qRed(*c);
          sum[1] += qGreen(*c);
          sum[2] += qBlue(*c);
          ++found;
        }
        if (found == 3) colour = QRgb(((sum[0] / 3) << 16) | ((sum[1] / 3) << 8) | (sum[2] / 3));
      }
      if (colour) {
        faceColours[t] = *colour & 0xffffff;
        anyColour = true;
      }
    }
    if (anyColour) mesh->FaceColors = std::move(faceColours);

    mesh->Material.DiffuseColor = look.diffuse.value_or(0xffffff) & 0xffffff;
    mesh->Material.SpecularColor = look.specular.value_or(0xffffff) & 0xffffff;
    mesh->Material.Transparency = look.transparency.value_or(1.0);
    mesh->Material.Unlit = state.unlit;
    if (look.texture) mesh->Material.Texture = *look.texture;
    shape_->meshes.push_back(std::move(mesh));
  }

  const char* p_;
  const char* end_;
  const char* begin_ = p_;
  std::shared_ptr<Shape3D> shape_;
  qint64 total_ = 0;
};

}  // namespace

Read3DMFResult read3DMF(const char* text, size_t length) {
  Read3DMFResult result;
  if (length >= 4 && std::memcmp(text, "3DMF", 4) == 0) {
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
