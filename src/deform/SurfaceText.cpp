#include "deform/SurfaceText.h"

#include <cstring>

namespace Deform {

SurfaceText::SurfaceText(const QByteArray& kelstop, const QByteArray& bot) {
  entries_[0] = kelstop;
  entries_[2] = bot;
  entries_[3] = QByteArray(kPlaceholderTexture);
}

void SurfaceText::setVertices(const Grid& grid) { entries_[1] = VertexText(grid); }

void SurfaceText::setTexture(const Picture& picture, const TextureText::Progress& progress) {
  QByteArray texture = TextureText::PixMapBody(picture, progress);
  texture += "\r))))";
  entries_[3] = std::move(texture);
}

const QByteArray& SurfaceText::join() {
  qsizetype total = 0;
  for (const QByteArray& part : entries_) total += part.size();
  // Shrinking keeps the allocation; a text that grew (a new texture) gets
  // its room once.
  text_.resize(total);
  char* out = text_.data();
  for (const QByteArray& part : entries_) {
    std::memcpy(out, part.constData(), size_t(part.size()));
    out += part.size();
  }
  return text_;
}

QByteArray SurfaceText::geometryText() const {
  return entries_[0] + entries_[1] + entries_[2] + QByteArray(kPlaceholderTexture);
}

}  // namespace Deform
