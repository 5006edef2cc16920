#pragma once
// Reader of 3DMF text (the QuickDraw 3D metafile in its text form).
//
// What it reads: the metafile header; Container and BeginGroup / EndGroup
// (attributes, shaders and transforms apply to the objects after them in the
// same group, as in QuickDraw 3D's submit order); TriMesh with its
// AttributeArrays (vertex normals, vertex UVs, face and vertex colours);
// TriGrid, Triangle, Polygon and Mesh (faces as fans, holes ignored) with
// their face and vertex attribute set lists; AttributeSet with DiffuseColor,
// SpecularColor, TransparencyColor, SurfaceUV / ShadingUV and Normal;
// TextureShader with PixmapTexture (RGB32, ARGB32, RGB16, ARGB16, RGB16_565,
// RGB24, either byte order); NULLIllumination (unlit); Translate, Scale,
// Rotate, RotateAboutAxis, RotateAboutPoint, Quaternion and Matrix
// transforms. Labels, references and the table of contents are ignored, and
// any other object is skipped whole by its brackets.
//
// A text that is broken (truncated, unbalanced brackets, wrong counts,
// indexes out of range, a texture whose header disagrees with its data,
// sizes beyond the limits below) gives no meshes and an error text. Sizes
// read from the text are checked against the text's remaining length before
// anything is allocated.

#include <QString>
#include <cstddef>
#include <memory>

#include "platform/3d/Element3D.h"

struct Read3DMFResult {
  std::shared_ptr<Shape3D> shape;  // null when error is set
  QString error;
};

// Largest number of vertices or triangles one text may hold in all.
constexpr qint64 kMax3DMFElements = 20'000'000;

Read3DMFResult read3DMF(const char* text, size_t length);

// True when the text begins as a 3DMF file does: "3DMetafile" after the
// blanks and comments the reader passes over, or the binary form's "3DMF"
// at the very start. A file that does and still cannot be read is a broken
// model rather than some other kind of file.
bool looksLike3DMF(const char* text, size_t length);
