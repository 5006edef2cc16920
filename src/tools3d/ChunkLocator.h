#pragma once
// Where the objects of one kind stand in 3DMF text. A chunk runs from an
// occurrence of the object's word ("PixmapTexture", "DiffuseColor"; matched
// byte for byte, letter case counting) up to the first ")" after it; the
// next search starts after that ")". The texture list, the colour list and
// the replacements all count chunks through this one scan, so row k always
// means the same bytes of the text.
//
// A word with no ")" after it ends the scan: it is no chunk, and nothing
// after it is searched.

#include <QByteArray>
#include <QVector>
#include <string_view>

namespace ChunkLocator {

inline constexpr std::string_view kTextureWord = "PixmapTexture";
inline constexpr std::string_view kColorWord = "DiffuseColor";

struct Chunk {
  qsizetype start = 0;  // first byte of the word
  qsizetype close = 0;  // the ")" that ends it (not part of the chunk)

  std::string_view in(std::string_view text) const {
    return text.substr(size_t(start), size_t(close - start));
  }
};

// Every chunk of the word, in text order.
QVector<Chunk> Locate(std::string_view text, std::string_view word);

// The chunk with that index (from 0), scanning no further than needed;
// false when the text holds fewer chunks.
bool LocateOne(std::string_view text, std::string_view word, int index, Chunk* chunk);

// The text with the chunk's word through its ")" replaced by `replacement`
// (which brings its own ")"); every other byte stays as it was.
QByteArray Splice(std::string_view text, const Chunk& chunk, std::string_view replacement);

inline std::string_view view(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

}  // namespace ChunkLocator
