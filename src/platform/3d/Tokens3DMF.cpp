#include "platform/3d/Tokens3DMF.h"

namespace Text3DMF {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void fail(const QString& message) { throw ReadError{message}; }

std::string_view Tokens::enumWord(const char* what) {
  skipSpace();
  if (p_ >= end_ || !isWordStart(*p_)) fail(QStringLiteral("a word was expected in %1").arg(QLatin1String(what)));
  return rawWord();
}

void Tokens::skipRest() {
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

void Tokens::skipRestAfterData() {
  if (atClose()) {
    ++p_;
    return;
  }
  skipRest();
}

std::vector<unsigned char> Tokens::rawData(size_t needed, size_t allowed) {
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
      if (bytes.size() >= allowed) fail(QStringLiteral("the texture's pixel data is longer than its header says"));
      bytes.push_back(static_cast<unsigned char>(high * 16 + low));
      p_ += 2;
    }
    if (p_ < end_ && hexValue(*p_) >= 0) fail(QStringLiteral("a texture's pixel data has an odd number of digits"));
  }
  ++p_;
  return bytes;
}

}  // namespace Text3DMF
