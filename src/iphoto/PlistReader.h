#pragma once
// A reader of the XML that an album index (a property list) is written in.
//
// QXmlStreamReader is not used here: it checks the attributes of an element
// for duplicates pair by pair, so one element with 100,000 attributes takes
// minutes inside a single step that no stop flag can break into, and it
// keeps several copies of a long text while reading it (about 7.5 times the
// file for an index made of one string). A property list needs no
// attributes, namespaces or entities, so this reader understands just what
// one is written with: the XML declaration, a document type (one that
// declares entities is refused), comments, processing instructions,
// elements (attributes are checked for form and forgotten), text with the
// five predefined entities and character references, and CDATA sections.
//
// Its work grows in step with the file, and it holds only the text of the
// element being read, once, as UTF-16 (bytes that are no UTF-8 read as
// U+FFFD). The file is read in blocks; poll is called with the bytes read
// so far after each block, and may throw to end the reading.
//
// Errors throw PlistReader::Error with the line and column where they were
// found; a document type that declares entities throws DeclaresEntities.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <functional>
#include <vector>

class QIODevice;

class PlistReader {
public:
  struct Error {
    QString what;
    qint64 line = 0;
    qint64 column = 0;
  };
  struct DeclaresEntities {};

  // A property list nests a few levels deep; a file that nests deeper is
  // refused rather than followed.
  static constexpr int kMaxDepth = 256;

  PlistReader(QIODevice& device, std::function<void(qint64 bytesRead)> poll);

  // Reads the prolog through the root element's start tag. False when the
  // file holds no element at all.
  bool readRoot();
  // Reads on to the start of the current element's next child element and
  // returns true; false once the current element has ended. Text between
  // the children is passed over.
  bool nextChild();
  // The name of the element whose start was read last.
  const QByteArray& name() const { return name_; }
  // Reads the current element's text through its end; the text of child
  // elements is left out. Only the first maxLength characters are kept
  // (all when negative); returns false when there were more.
  bool readText(QString& into, qsizetype maxLength = -1);
  // Passes over the rest of the current element.
  void skipElement();

private:
  bool fill();
  int peek();
  int get();
  void expect(char wanted, const char* what);
  void skipSpace();
  [[noreturn]] void fail(const QString& what);
  [[noreturn]] void failEnd();

  // Reads text up to the next '<' (not consumed); appends it to into when
  // given, up to its limit.
  void text(QString* into, qsizetype maxLength, bool* overlong);
  void appendDecoded(QString* into, const char* bytes, qsizetype size, qsizetype maxLength, bool* overlong);
  void reference(QString* into, qsizetype maxLength, bool* overlong);
  void skipPast(const char* terminator);
  void cdata(QString* into, qsizetype maxLength, bool* overlong);
  // The name that begins here; empty when not kept.
  QByteArray readName(bool keep = true);
  // After '<': a child's start, the current element's end, or other markup
  // (a comment or processing instruction, passed over, or a CDATA section,
  // whose text goes to `into` like any other).
  enum class Markup { Start, End, Other };
  Markup markup(QString* into, qsizetype maxLength, bool* overlong);
  void startTag();
  void endTag();
  void declaration();
  void documentType();

  QIODevice& device_;
  std::function<void(qint64)> poll_;
  QByteArray block_;
  qsizetype at_ = 0;
  qint64 blockStart_ = 0;  // file offset of block_[0]
  qint64 line_ = 1;
  qint64 lineStart_ = 0;   // file offset of the current line's first byte
  QStringDecoder decoder_{QStringDecoder::Utf8};
  std::vector<QByteArray> open_;  // names of the elements open, outermost first
  QByteArray name_;
  bool emptyElement_ = false;     // the last start tag closed itself (<x/>)
};
