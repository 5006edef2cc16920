#pragma once
// HeifBoxes: the boxes of an ISO base media file (HEIF, AVIF) read in place,
// every size checked against the box around it, for what HeifReader must
// know before libheif reads the file.

#include <QByteArray>

namespace HeifBoxes {

constexpr quint32 fourCc(const char (&code)[5]) {
  return quint32(uchar(code[0])) << 24 | quint32(uchar(code[1])) << 16 | quint32(uchar(code[2])) << 8 |
         quint32(uchar(code[3]));
}

class BoxReader {
 public:
  explicit BoxReader(const QByteArray& bytes) : data_(reinterpret_cast<const uchar*>(bytes.constData())) {}
  // The big-endian number of `size` bytes at `at` (size 0 gives 0).
  quint64 number(qint64 at, int size) const {
    quint64 value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | data_[at + i];
    return value;
  }
  const uchar* at(qint64 offset) const { return data_ + offset; }
  struct Box {
    quint32 type = 0;
    qint64 body = 0;  // where the box's content starts
    qint64 end = 0;
  };
  // The box at *at inside [.., end): false when none fits there.
  bool next(qint64* at, qint64 end, Box* box) const {
    if (end - *at < 8) return false;
    qint64 size = qint64(number(*at, 4));
    box->type = quint32(number(*at + 4, 4));
    box->body = *at + 8;
    if (size == 1) {
      if (end - *at < 16) return false;
      const quint64 large = number(*at + 8, 8);
      if (large > quint64(end - *at)) return false;
      size = qint64(large);
      box->body = *at + 16;
    } else if (size == 0) {
      size = end - *at;
    }
    if (size < box->body - *at || size > end - *at) return false;
    box->end = *at + size;
    *at = box->end;
    return true;
  }
  bool find(qint64 start, qint64 end, quint32 type, Box* box) const {
    for (qint64 at = start; next(&at, end, box);)
      if (box->type == type) return true;
    return false;
  }

 private:
  const uchar* data_;
};

}  // namespace HeifBoxes
