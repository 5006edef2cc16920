#include "iphoto/PlistReader.h"

#include <QIODevice>
#include <QRegularExpression>
#include <cstring>

namespace {

// The file is read in blocks of this many bytes; the owner's poll runs
// after each, so it is never long in coming, whatever the file holds.
constexpr qsizetype kBlock = 64 * 1024;

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool endsName(int c) {
  return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'' || c == '?';
}

// The characters XML allows in a document.
bool isXmlCharacter(char32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

}  // namespace

PlistReader::PlistReader(QIODevice& device, std::function<void(qint64 bytesRead)> poll)
    : device_(device), poll_(std::move(poll)) {}

bool PlistReader::fill() {
  if (at_ < block_.size()) return true;
  blockStart_ += block_.size();
  block_.resize(kBlock);
  const qint64 read = device_.read(block_.data(), kBlock);
  if (read < 0) {
    block_.resize(0);
    fail(QStringLiteral("the file cannot be read: %1").arg(device_.errorString()));
  }
  block_.resize(read);
  at_ = 0;
  if (poll_) poll_(blockStart_ + read);
  return read > 0;
}

int PlistReader::peek() { return fill() ? uchar(block_[at_]) : -1; }

int PlistReader::get() {
  const int c = peek();
  if (c < 0) return c;
  ++at_;
  if (c == '\n') {
    ++line_;
    lineStart_ = blockStart_ + at_;
  }
  return c;
}

void PlistReader::fail(const QString& what) { throw Error{what, line_, blockStart_ + at_ - lineStart_ + 1}; }

void PlistReader::failEnd() { fail(QStringLiteral("the file ends too early")); }

void PlistReader::expect(char wanted, const char* what) {
  const int c = get();
  if (c < 0) failEnd();
  if (c != uchar(wanted)) fail(QStringLiteral("\"%1\" expected in %2").arg(QChar(wanted)).arg(QLatin1String(what)));
}

void PlistReader::skipSpace() {
  while (isSpace(peek())) get();
}

void PlistReader::appendDecoded(QString* into, const char* bytes, qsizetype size, qsizetype maxLength,
                                bool* overlong) {
  if (!into || *overlong || size == 0) return;
  // Decoded straight onto the end of the text: a long text is never held
  // twice, and growing it moves no characters (large blocks are remapped).
  const qsizetype before = into->size();
  into->resize(before + decoder_.requiredSpace(size));
  const QChar* end = decoder_.appendToBuffer(into->data() + before, QByteArrayView(bytes, size));
  into->resize(end - into->constData());
  if (maxLength >= 0 && into->size() > maxLength) {
    into->resize(maxLength);
    *overlong = true;
  }
}

void PlistReader::text(QString* into, qsizetype maxLength, bool* overlong) {
  while (fill()) {
    const char* data = block_.constData();
    const qsizetype size = block_.size();
    qsizetype end = at_;
    for (; end < size; ++end) {
      const char c = data[end];
      if (c == '<' || c == '&') break;
      if (c == '\n') {
        ++line_;
        lineStart_ = blockStart_ + end + 1;
      }
    }
    appendDecoded(into, data + at_, end - at_, maxLength, overlong);
    at_ = end;
    if (end == size) continue;
    if (data[end] == '<') return;
    get();
    reference(into, maxLength, overlong);
  }
}

void PlistReader::reference(QString* into, qsizetype maxLength, bool* overlong) {
  QByteArray name;
  for (;;) {
    const int c = get();
    if (c < 0) failEnd();
    if (c == ';') break;
    if (name.size() >= 16 || endsName(c) || c == '&')
      fail(QStringLiteral("a reference \"&%1\" is not closed by \";\"").arg(QString::fromLatin1(name)));
    name += char(c);
  }
  char32_t code = 0;
  if (name.startsWith('#')) {
    bool ok = false;
    const uint value = name.startsWith("#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
    if (!ok || !isXmlCharacter(value) || name.contains('+') || name.contains('-'))
      fail(QStringLiteral("\"&%1;\" is no character").arg(QString::fromLatin1(name)));
    code = value;
  } else if (name == "lt") {
    code = '<';
  } else if (name == "gt") {
    code = '>';
  } else if (name == "amp") {
    code = '&';
  } else if (name == "apos") {
    code = '\'';
  } else if (name == "quot") {
    code = '"';
  } else {
    fail(QStringLiteral("the entity \"%1\" is not declared").arg(QString::fromUtf8(name)));
  }
  if (!into || *overlong) return;
  into->append(QString::fromUcs4(&code, 1));
  if (maxLength >= 0 && into->size() > maxLength) {
    into->resize(maxLength);
    *overlong = true;
  }
}

void PlistReader::skipPast(const char* terminator) {
  // Terminators are at most four bytes: the last bytes read are kept in
  // one word and compared with it.
  const size_t length = std::strlen(terminator);
  quint32 wanted = 0;
  for (size_t i = 0; i < length; ++i) wanted = (wanted << 8) | uchar(terminator[i]);
  const quint32 mask = length >= 4 ? ~0u : (1u << (8 * length)) - 1;
  quint32 last = 0;
  for (size_t seen = 1;; ++seen) {
    const int c = get();
    if (c < 0) failEnd();
    last = ((last << 8) | quint32(c)) & mask;
    if (seen >= length && last == wanted) return;
  }
}

void PlistReader::cdata(QString* into, qsizetype maxLength, bool* overlong) {
  QByteArray pending;
  quint32 last = 0;
  for (;;) {
    const int c = get();
    if (c < 0) failEnd();
    pending += char(c);
    last = ((last << 8) | quint32(c)) & 0xffffff;
    if (last == (quint32(']') << 16 | quint32(']') << 8 | quint32('>'))) {
      pending.chop(3);
      appendDecoded(into, pending.constData(), pending.size(), maxLength, overlong);
      return;
    }
    // Handed on in pieces, keeping the two bytes that may open "]]>".
    if (pending.size() >= kBlock) {
      appendDecoded(into, pending.constData(), pending.size() - 2, maxLength, overlong);
      pending.remove(0, pending.size() - 2);
    }
  }
}

QByteArray PlistReader::readName(bool keep) {
  QByteArray name;
  int first = peek();
  if (first < 0) failEnd();
  if (endsName(first)) fail(QStringLiteral("a name is missing"));
  if ((first >= '0' && first <= '9') || first == '-' || first == '.')
    fail(QStringLiteral("a name begins with \"%1\"").arg(QChar(first)));
  for (int c = first; c >= 0 && !endsName(c); c = peek()) {
    get();
    if (keep) name += char(c);
  }
  if (peek() < 0) failEnd();
  return name;
}

void PlistReader::startTag() {
  name_ = readName();
  emptyElement_ = false;
  // Attributes are read for their form only: no duplicate check, which is
  // what made QXmlStreamReader slow, and nothing is kept.
  for (;;) {
    const bool spaced = isSpace(peek());
    skipSpace();
    const int c = peek();
    if (c < 0) failEnd();
    if (c == '>') {
      get();
      break;
    }
    if (c == '/') {
      get();
      expect('>', "an empty element");
      emptyElement_ = true;
      break;
    }
    if (!spaced) fail(QStringLiteral("white space must come before an attribute"));
    readName(false);
    skipSpace();
    expect('=', "an attribute");
    skipSpace();
    const int quote = get();
    if (quote < 0) failEnd();
    if (quote != '"' && quote != '\'') fail(QStringLiteral("an attribute's value must be quoted"));
    for (int v = get(); v != quote; v = get()) {
      if (v < 0) failEnd();
      if (v == '<') fail(QStringLiteral("\"<\" in an attribute's value"));
      if (v == '&') reference(nullptr, -1, nullptr);
    }
  }
  if (open_.size() >= kMaxDepth) fail(QStringLiteral("the elements nest more than %1 deep").arg(kMaxDepth));
  open_.push_back(name_);
}

void PlistReader::endTag() {
  const QByteArray name = readName();
  skipSpace();
  expect('>', "an end tag");
  if (open_.empty() || open_.back() != name)
    fail(QStringLiteral("the end tag </%1> does not close <%2>")
             .arg(QString::fromUtf8(name), open_.empty() ? QString() : QString::fromUtf8(open_.back())));
  open_.pop_back();
}

PlistReader::Markup PlistReader::markup(QString* into, qsizetype maxLength, bool* overlong) {
  const int c = peek();
  if (c < 0) failEnd();
  if (c == '/') {
    get();
    endTag();
    return Markup::End;
  }
  if (c == '?') {
    get();
    skipPast("?>");
    return Markup::Other;
  }
  if (c == '!') {
    get();
    if (peek() == '-') {
      get();
      expect('-', "a comment");
      skipPast("-->");
      return Markup::Other;
    }
    for (const char* word = "[CDATA["; *word; ++word) expect(*word, "a CDATA section");
    cdata(into, maxLength, overlong);
    return Markup::Other;
  }
  startTag();
  return Markup::Start;
}

void PlistReader::declaration() {
  // Only the declaration's encoding matters: property lists are UTF-8, and
  // an index that says otherwise is refused rather than misread.
  QByteArray content;
  quint32 last = 0;
  for (;;) {
    const int c = get();
    if (c < 0) failEnd();
    last = ((last << 8) | quint32(c)) & 0xffff;
    if (last == (quint32('?') << 8 | quint32('>'))) break;
    if (content.size() < 1024) content += char(c);
  }
  if (!content.startsWith("xml") || (content.size() > 3 && !isSpace(uchar(content[3])))) return;
  const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
  const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(content));
  if (!match.hasMatch()) return;
  const QString name = match.captured(1).toLower();
  if (name != u"utf-8" && name != u"utf8" && name != u"us-ascii" && name != u"ascii")
    fail(QStringLiteral("the index is written in \"%1\", not in UTF-8").arg(match.captured(1)));
}

void PlistReader::documentType() {
  int quote = 0;
  bool subset = false;
  for (;;) {
    const int c = get();
    if (c < 0) failEnd();
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (!subset) {
      if (c == '[') subset = true;
      if (c == '>') return;
    } else if (c == ']') {
      subset = false;
    } else if (c == '<') {
      if (peek() == '?') {
        skipPast("?>");
        continue;
      }
      expect('!', "a declaration");
      if (peek() == '-') {
        get();
        expect('-', "a comment");
        skipPast("-->");
        continue;
      }
      QByteArray word;
      while (peek() >= 'A' && peek() <= 'Z' && word.size() < 8) word += char(get());
      if (word == "ENTITY") throw DeclaresEntities{};
    }
  }
}

bool PlistReader::readRoot() {
  if (peek() == 0xEF) {
    get();
    if (get() != 0xBB || get() != 0xBF) fail(QStringLiteral("the index is not UTF-8 text"));
  } else if (peek() == 0xFE || peek() == 0xFF) {
    fail(QStringLiteral("the index is not UTF-8 text"));
  }
  for (bool first = true;; first = false) {
    skipSpace();
    const int c = get();
    if (c < 0) return false;
    if (c != '<') fail(QStringLiteral("a start tag was expected"));
    if (peek() == '?') {
      get();
      if (first)
        declaration();
      else
        skipPast("?>");
    } else if (peek() == '!') {
      get();
      if (peek() == '-') {
        get();
        expect('-', "a comment");
        skipPast("-->");
      } else {
        for (const char* word = "DOCTYPE"; *word; ++word) expect(*word, "a document type");
        documentType();
      }
    } else {
      startTag();
      return true;
    }
  }
}

bool PlistReader::nextChild() {
  if (emptyElement_) {
    emptyElement_ = false;
    open_.pop_back();
    return false;
  }
  for (;;) {
    text(nullptr, -1, nullptr);
    if (get() < 0) failEnd();
    switch (markup(nullptr, -1, nullptr)) {
      case Markup::Start:
        return true;
      case Markup::End:
        return false;
      case Markup::Other:
        break;
    }
  }
}

bool PlistReader::readText(QString& into, qsizetype maxLength) {
  into.resize(0);
  bool overlong = false;
  if (emptyElement_) {
    emptyElement_ = false;
    open_.pop_back();
    return true;
  }
  for (;;) {
    text(&into, maxLength, &overlong);
    if (get() < 0) failEnd();
    switch (markup(&into, maxLength, &overlong)) {
      case Markup::Start:
        skipElement();
        break;
      case Markup::End:
        // A UTF-8 sequence cut short by the end of the text is not carried
        // into the next one.
        decoder_.resetState();
        return !overlong;
      case Markup::Other:
        break;
    }
  }
}

void PlistReader::skipElement() {
  for (int depth = 1; depth > 0;) depth += nextChild() ? 1 : -1;
}
