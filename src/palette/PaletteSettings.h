#pragma once
// The palette's settings in the preferences file: every section and key, how
// each value is written and read back, its default, and the range a value
// read from the file must fall in. A hand-edited file can hold anything, so
// every number read is checked against the control it lands in and falls back
// to its default when it does not fit.

#include <QList>
#include <QRgb>
#include <QString>
#include <functional>

namespace PaletteSettings {

// What the palette restores at open and writes at close (controls named
// beside each value).
struct Values {
  int chooserRow = 0;            // Startup/Filter: BevelButton1's row
  QString opacity = "75";        // DropShadow: EditField1 to EditField4, free text
  QString angle = "135";
  QString distance = "5";
  QString blur = "2";
  bool border = false;           // CheckBox1
  QRgb stereoColor1 = qRgb(0, 0, 0);        // Stereo: Rectangle2
  QRgb stereoColor2 = qRgb(255, 255, 255);  // Rectangle3
  int light = 100;               // 3DCube: Slider3
  QRgb shapeBackColor = qRgb(255, 255, 255);  // Rectangle5
  int shape = 0;                 // PopupMenu1's row (written from ShapeIndex)
  bool shapeUseLarge = false;    // CheckBox2
  bool usePicture = false;       // CheckBox3
  int miscFilter = 0;            // Misc: PopupMenu2's row
  QRgb fillColor = qRgb(255, 255, 255);   // Rectangle6
  int fillOpacity = 100;         // Slider4
  QRgb gradColor1 = qRgb(255, 255, 255);  // Rectangle7
  QRgb gradColor2 = qRgb(0, 0, 0);        // Rectangle8
  int gradOpacity = 100;         // Slider5
  int gradDir = 0;               // 0: RadioButton1(0) "Vertical Size", 1: RadioButton1(1)
  int mosaicVert = 3;            // Slider6 to Slider9
  int mosaicHorz = 3;
  int diffVert = 5;
  int diffHorz = 5;
  int rotateIndex = 0;           // Rotate: PopupMenu3's row
  QRgb deformBackColor = qRgb(255, 255, 255);  // 3DDeform: Rectangle9
  bool deformUseLarge = false;   // CheckBox4
  int wind = 100;                // Flag: Slider12
  int gravity = 100;             // Slider13
  int tracking = 125;            // 3DText: Slider14
  QRgb textColor = qRgb(0, 0, 255);  // Rectangle10

  bool operator==(const Values&) const = default;
};

// The "Prefs" switches of the undo and revert store (written by the
// preferences dialog, read by the palette).
struct Prefs {
  int optimize = 1;  // 1 to 4
  bool disableUndo = false;
  bool disableRevert = false;
  bool operator==(const Prefs&) const = default;
};

// Reads one stored value; the empty text when the file, section or key is
// missing or the value is empty (all of which mean "use the default").
using Lookup = std::function<QString(const QString& section, const QString& key)>;

Values read(const Lookup& lookup);
Prefs readPrefs(const Lookup& lookup);

struct Entry {
  QString section;
  QString key;
  QString value;
  bool operator==(const Entry&) const = default;
};
// Every key the palette writes at close, in the order it writes them
// ("DoOnce" "Help" included, "Prefs" not).
QList<Entry> entries(const Values& values);

// Colours are stored as R*65536 + G*256 + B in hexadecimal digits without a
// prefix; either letter case reads back, as does text with leading zeros.
QString colourText(QRgb colour);
QRgb colourFromText(const QString& text);

// Ranges of the controls behind the numeric keys.
struct Range {
  int minimum;
  int maximum;
};
inline constexpr Range ChooserRows{0, 15};
inline constexpr Range ShapeRows{0, 4};
inline constexpr Range MiscFilterRows{0, 8};
inline constexpr Range RotationRows{0, 4};
inline constexpr Range PercentSlider{0, 100};   // Slider3, Slider4, Slider5
inline constexpr Range BlockSlider{2, 25};      // Slider6 to Slider9
inline constexpr Range WindSlider{25, 150};     // Slider12
inline constexpr Range GravitySlider{0, 200};   // Slider13
inline constexpr Range TrackingSlider{50, 250}; // Slider14
inline constexpr Range Directions{0, 1};
inline constexpr Range OptimizeModes{1, 4};

}  // namespace PaletteSettings
