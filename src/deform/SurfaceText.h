#pragma once
// The deform surface's 3DMF text, kept in four parts:
//   1  the template kelstop: the file header and the mesh up to its points
//   2  the vertex list of the grid (VertexText)
//   3  the template bot: from after the points into an open PixmapTexture
//   4  the texture: the RGB32 pixel map of the picture, an empty line and
//      "))))", or before any picture the one black pixel of kPlaceholder
// The whole text (sss) is the four parts joined, rebuilt into one buffer
// that keeps its size from one rebuild to the next.

#include <QByteArray>

#include "deform/DeformGrid.h"
#include "model3d/TextureText.h"
#include "platform/Picture.h"

namespace Deform {

inline constexpr char kPlaceholderTexture[] = "1 1 4 32 RGB32 BigEndian BigEndian 0x00000000 ))))";

class SurfaceText {
public:
  SurfaceText(const QByteArray& kelstop, const QByteArray& bot);

  // Part 2 from the grid (doextrastrings2).
  void setVertices(const Grid& grid);
  // Part 4 from the picture; progress every 15 rows as the texture text.
  void setTexture(const Picture& picture, const TextureText::Progress& progress = {});

  // Parts 1 to 4.
  const QByteArray& entry(int index) const { return entries_[size_t(index - 1)]; }
  // Joins the four parts into the text and returns it.
  const QByteArray& join();
  // The text as last joined.
  const QByteArray& text() const { return text_; }
  // Parts 1 to 3 with the placeholder texture: what changes with the grid,
  // without the picture's pixels.
  QByteArray geometryText() const;

private:
  std::array<QByteArray, 4> entries_;
  QByteArray text_;
};

}  // namespace Deform
