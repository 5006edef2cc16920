/*
 * Converts the palette's settings between a Values object and stored text. One table ties each
 * section and key to a kind and, except for constants, to a member of Values, and both directions
 * walk it: read parses what the caller's lookup returns, and entries formats the members in the
 * same order. readPrefs works outside the table, which keeps its keys out of what entries writes.
 */
#include "palette/PaletteSettings.h"

#include <variant>

#include "effects/TypedNumber.h"

namespace PaletteSettings {

namespace {

// A member pointer names the field without an object, so one row serves any Values, both to fill
// it and to write it out. Both ends of the range are allowed values.
struct Decimal {
  int Values::*field;
  Range range;
};
struct Text {
  QString Values::*field;
};
struct Switch {
  bool Values::*field;
};
struct Colour {
  QRgb Values::*field;
};
struct Constant {
  const char* value;  // written at every close, never read
};

struct Key {
  const char* section;
  const char* key;
  std::variant<Decimal, Text, Switch, Colour, Constant> kind;
};

// The file's order, which is also the order of reading and writing.
const QList<Key>& keys() {
  // A new setting needs one row here and a member with a default in Values; reading and writing
  // follow from the row.
  static const QList<Key> table{
      {"Startup", "Filter", Decimal{&Values::chooserRow, ChooserRows}},
      {"DropShadow", "Opacity", Text{&Values::opacity}},
      {"DropShadow", "Angle", Text{&Values::angle}},
      {"DropShadow", "Distance", Text{&Values::distance}},
      {"DropShadow", "Blur", Text{&Values::blur}},
      {"DropShadow", "Border", Switch{&Values::border}},
      {"Stereo", "Color1", Colour{&Values::stereoColor1}},
      {"Stereo", "Color2", Colour{&Values::stereoColor2}},
      {"3DCube", "Light", Decimal{&Values::light, PercentSlider}},
      {"3DCube", "BackColor", Colour{&Values::shapeBackColor}},
      {"3DCube", "Shape", Decimal{&Values::shape, ShapeRows}},
      {"3DCube", "UseLarge", Switch{&Values::shapeUseLarge}},
      {"3DCube", "UsePicture", Switch{&Values::usePicture}},
      {"DoOnce", "Help", Constant{"1"}},
      {"Misc", "Filter", Decimal{&Values::miscFilter, MiscFilterRows}},
      {"Misc", "FillColor", Colour{&Values::fillColor}},
      {"Misc", "FillOpacity", Decimal{&Values::fillOpacity, PercentSlider}},
      {"Misc", "GradColor1", Colour{&Values::gradColor1}},
      {"Misc", "GradColor2", Colour{&Values::gradColor2}},
      {"Misc", "GradOpacity", Decimal{&Values::gradOpacity, PercentSlider}},
      {"Misc", "GradDir", Decimal{&Values::gradDir, Directions}},
      {"Misc", "MosaicVert", Decimal{&Values::mosaicVert, BlockSlider}},
      {"Misc", "MosaicHorz", Decimal{&Values::mosaicHorz, BlockSlider}},
      {"Misc", "DiffVert", Decimal{&Values::diffVert, BlockSlider}},
      {"Misc", "DiffHorz", Decimal{&Values::diffHorz, BlockSlider}},
      {"Rotate", "RotateIndex", Decimal{&Values::rotateIndex, RotationRows}},
      {"3DDeform", "BackColor", Colour{&Values::deformBackColor}},
      {"3DDeform", "UseLarge", Switch{&Values::deformUseLarge}},
      {"Flag", "Wind", Decimal{&Values::wind, WindSlider}},
      {"Flag", "Gravity", Decimal{&Values::gravity, GravitySlider}},
      {"3DText", "Tracking", Decimal{&Values::tracking, TrackingSlider}},
      {"3DText", "Color", Colour{&Values::textColor}},
  };
  return table;
}

// Merges one lambda per kind into a single visitor. std::visit does not compile unless every kind
// is handled, so a new kind must be added to both read and entries.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// clang 14 does not deduce an aggregate's template arguments by itself.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

QString colourText(QRgb colour) {
  const unsigned value = (static_cast<unsigned>(qRed(colour)) << 16) |
                         (static_cast<unsigned>(qGreen(colour)) << 8) |
                         static_cast<unsigned>(qBlue(colour));
  // Digits are not padded: qRgb(0, 128, 255) gives "80FF". Black gives "0", not an empty text,
  // which read would take as missing.
  return QString::number(value, 16).toUpper();
}

QRgb colourFromText(const QString& text) {
  const std::uint32_t value = TypedNumber::leadingHex(text);
  // Only the low 24 bits count, and qRgb makes the colour opaque: 0x80FF splits into red 0, green
  // 128 and blue 255.
  return qRgb(static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
              static_cast<int>(value & 0xff));
}

Values read(const Lookup& lookup) {
  Values values;  // every member starts at its default
  for (const Key& key : keys()) {
    const QString stored = lookup(key.section, key.key);
    // Leaves the default in place, so a text field saved empty, such as opacity, comes back as
    // "75".
    if (stored.isEmpty()) continue;
    std::visit(Overloaded{
                   [&](const Decimal& d) {
                     // The range is tested on the double, before the cast, so a number too large
                     // for int is never converted. The fraction is then cut off: for BlockSlider
                     // 24.9 becomes 24, but 25.5 is refused.
                     const double number = TypedNumber::leadingNumber(stored);
                     // A value the control cannot hold keeps the default.
                     if (number >= d.range.minimum && number <= d.range.maximum)
                       values.*d.field = static_cast<int>(number);
                   },
                   [&](const Text& t) { values.*t.field = stored; },
                   [&](const Switch& s) { values.*s.field = TypedNumber::leadingNumber(stored) == 1; },
                   [&](const Colour& c) { values.*c.field = colourFromText(stored); },
                   [](const Constant&) {},
               },
               key.kind);
  }
  return values;
}

Prefs readPrefs(const Lookup& lookup) {
  Prefs prefs;
  const QString optimize = lookup("Prefs", "Optimize");
  if (!optimize.isEmpty()) {
    const double number = TypedNumber::leadingNumber(optimize);
    prefs.optimize = number >= OptimizeModes.minimum && number <= OptimizeModes.maximum
                         ? static_cast<int>(number)
                         : 1;
  }
  // Any positive number turns these on, unlike the switches in read, where only 1 counts: a stored
  // 2 means true here and false there.
  prefs.disableUndo = TypedNumber::leadingNumber(lookup("Prefs", "DisableUndo")) > 0;
  prefs.disableRevert = TypedNumber::leadingNumber(lookup("Prefs", "DisableRevert")) > 0;
  return prefs;
}

QList<Entry> entries(const Values& values) {
  QList<Entry> result;
  for (const Key& key : keys()) {
    const QString value = std::visit(
        Overloaded{
            [&](const Decimal& d) { return QString::number(values.*d.field); },
            [&](const Text& t) { return values.*t.field; },
            [&](const Switch& s) { return QString(values.*s.field ? "1" : "0"); },
            [&](const Colour& c) { return colourText(values.*c.field); },
            [](const Constant& c) { return QString(c.value); },
        },
        key.kind);
    // The file holds one value per line: a line break typed into a field
    // would split the line and lose the rest of the section.
    QString oneLine = value;
    // Each character is replaced by itself, so a CR LF pair becomes two spaces.
    oneLine.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
    result.append({key.section, key.key, oneLine});
  }
  return result;
}

}  // namespace PaletteSettings
