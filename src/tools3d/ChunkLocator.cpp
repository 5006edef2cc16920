/*
 * Finds the chunks of a word by byte offset and replaces one in a new copy of the text. Locate and
 * LocateOne share scan, whose visitor decides whether to go on. Offsets belong to the text they
 * were found in: after a Splice of another length, later chunks have moved and must be located
 * again.
 */
#include "tools3d/ChunkLocator.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace ChunkLocator {
namespace {

// Walks the chunks in order; visit returns false to stop.
template <typename Visit>
void scan(std::string_view text, std::string_view word, Visit visit) {
  // An empty word matches everywhere and would report a chunk for every ")".
  if (word.empty()) return;
  const std::boyer_moore_horspool_searcher searcher(word.begin(), word.end());
  auto from = text.begin();
  while (from != text.end()) {
    const auto found = std::search(from, text.end(), searcher);
    if (found == text.end()) return;
    const size_t start = size_t(found - text.begin());
    const void* bracket = std::memchr(text.data() + start, ')', text.size() - start);
    if (!bracket) return;
    const size_t close = size_t(static_cast<const char*>(bracket) - text.data());
    if (!visit(Chunk{qsizetype(start), qsizetype(close)})) return;
    // In "Ab(1)Ab(2)" the first chunk is 0 to 4, so the search resumes at 5 and finds 5 to 9.
    from = text.begin() + qsizetype(close + 1);
  }
}

}  // namespace

QVector<Chunk> Locate(std::string_view text, std::string_view word) {
  QVector<Chunk> chunks;
  scan(text, word, [&](const Chunk& chunk) {
    chunks.append(chunk);
    return true;
  });
  return chunks;
}

bool LocateOne(std::string_view text, std::string_view word, int index, Chunk* chunk) {
  if (index < 0) return false;
  int seen = 0;
  bool found = false;
  scan(text, word, [&](const Chunk& candidate) {
    // For index 2 the candidates seen as 0 and 1 are passed over and the third is taken.
    if (seen++ < index) return true;
    *chunk = candidate;
    found = true;
    return false;
  });
  return found;
}

QByteArray Splice(std::string_view text, const Chunk& chunk, std::string_view replacement) {
  const size_t before = size_t(chunk.start);
  const size_t after = size_t(chunk.close) + 1;
  QByteArray result;
  result.reserve(qsizetype(before + replacement.size() + (text.size() - after)));
  result.append(text.data(), qsizetype(before));
  result.append(replacement.data(), qsizetype(replacement.size()));
  result.append(text.data() + after, qsizetype(text.size() - after));
  return result;
}

}  // namespace ChunkLocator
