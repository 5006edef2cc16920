/*
 * Checks that palette settings survive as text: entries() flattens a Values into section, key and
 * value, and read() rebuilds one through a lookup function. The lookup is backed by a map in
 * memory, so these tests touch no preferences file on disk. readPrefs() takes the same kind of
 * lookup but fills a separate Prefs. Each test builds its own data, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "palette/PaletteSettings.h"

using namespace PaletteSettings;

namespace {
// A preferences file as a map of "Section/Key" to value.
Lookup fileWith(QMap<QString, QString> stored) {
  // The map is captured by value because the lookup is called after this function has returned.
  return [stored](const QString& section, const QString& key) {
    // An absent key yields a null QString, which also compares equal to a stored empty text.
    return stored.value(section + "/" + key);
  };
}
}  // namespace

TEST(PaletteSettings, DefaultsAreWrittenAsTheFullListInFileOrder) {
  // Colours are hexadecimal without padding, so black is "0" and blue is "FF". Keys such as
  // BackColor and Filter recur, so only section and key together identify an entry.
  const QList<Entry> expected{
      {"Startup", "Filter", "0"},       {"DropShadow", "Opacity", "75"},
      {"DropShadow", "Angle", "135"},   {"DropShadow", "Distance", "5"},
      {"DropShadow", "Blur", "2"},      {"DropShadow", "Border", "0"},
      {"Stereo", "Color1", "0"},        {"Stereo", "Color2", "FFFFFF"},
      {"3DCube", "Light", "100"},       {"3DCube", "BackColor", "FFFFFF"},
      {"3DCube", "Shape", "0"},         {"3DCube", "UseLarge", "0"},
      {"3DCube", "UsePicture", "0"},    {"DoOnce", "Help", "1"},
      {"Misc", "Filter", "0"},          {"Misc", "FillColor", "FFFFFF"},
      {"Misc", "FillOpacity", "100"},   {"Misc", "GradColor1", "FFFFFF"},
      {"Misc", "GradColor2", "0"},      {"Misc", "GradOpacity", "100"},
      {"Misc", "GradDir", "0"},         {"Misc", "MosaicVert", "3"},
      {"Misc", "MosaicHorz", "3"},      {"Misc", "DiffVert", "5"},
      {"Misc", "DiffHorz", "5"},        {"Rotate", "RotateIndex", "0"},
      {"3DDeform", "BackColor", "FFFFFF"}, {"3DDeform", "UseLarge", "0"},
      {"Flag", "Wind", "100"},          {"Flag", "Gravity", "100"},
      {"3DText", "Tracking", "125"},    {"3DText", "Color", "FF"},
  };
  // List equality covers order and length, so a moved or additional entry fails too.
  EXPECT_EQ(entries(Values{}), expected);
  // With nothing stored, the fallbacks in read() must agree with the initial values of Values.
  EXPECT_EQ(read(fileWith({})), Values{});
}

TEST(PaletteSettings, EveryValueSurvivesAWriteAndARead) {
  Values changed;
  changed.chooserRow = 14;
  // Opacity is kept as text, so even a word must come back unchanged.
  changed.opacity = "lots";
  changed.angle = "";
  changed.border = true;
  changed.stereoColor1 = qRgb(255, 0, 0);
  // Three different channels make a swap of red and blue visible.
  changed.stereoColor2 = qRgb(1, 2, 3);
  // Zero is a valid light and must not pass for a missing entry, which would read back as 100.
  changed.light = 0;
  changed.shape = 4;
  changed.shapeUseLarge = true;
  changed.usePicture = true;
  changed.miscFilter = 8;
  changed.fillOpacity = 37;
  changed.gradDir = 1;
  changed.mosaicVert = 25;
  changed.diffHorz = 2;
  changed.rotateIndex = 4;
  changed.deformBackColor = qRgb(0, 0, 0);
  changed.deformUseLarge = true;
  changed.wind = 25;
  changed.gravity = 200;
  changed.tracking = 250;
  changed.textColor = qRgb(0, 0, 255);

  QMap<QString, QString> file;
  for (const Entry& entry : entries(changed)) file[entry.section + "/" + entry.key] = entry.value;
  Values expected = changed;
  expected.angle = "135";  // an empty text reads as missing
  EXPECT_EQ(read(fileWith(file)), expected);
}

TEST(PaletteSettings, ValuesOutsideTheirControlsFallBackToDefaults) {
  struct Case {
    const char* key;
    const char* stored;
    // A pointer to member lets one loop check whichever int field a row names.
    int Values::*field;
    int expected;
  };
  // A value out of range gives the default, not the nearest limit: fill opacity "-5" becomes 100,
  // not 0. A fraction is cut off, so "7.9" gives row 7, and a number too big for an int must not
  // wrap into a valid row.
  const Case cases[] = {
      {"Startup/Filter", "14", &Values::chooserRow, 14},
      {"Startup/Filter", "16", &Values::chooserRow, 0},
      {"Startup/Filter", "-1", &Values::chooserRow, 0},
      {"Startup/Filter", "99999999999999", &Values::chooserRow, 0},
      {"Startup/Filter", "7.9", &Values::chooserRow, 7},
      {"Startup/Filter", "two", &Values::chooserRow, 0},
      {"3DCube/Shape", "2", &Values::shape, 2},
      {"3DCube/Shape", "5", &Values::shape, 0},
      {"Misc/Filter", "9", &Values::miscFilter, 0},
      {"Rotate/RotateIndex", "5", &Values::rotateIndex, 0},
      {"3DCube/Light", "101", &Values::light, 100},
      {"3DCube/Light", "0", &Values::light, 0},
      {"Misc/FillOpacity", "-5", &Values::fillOpacity, 100},
      {"Misc/MosaicVert", "1", &Values::mosaicVert, 3},
      {"Misc/MosaicHorz", "26", &Values::mosaicHorz, 3},
      {"Misc/DiffVert", "2", &Values::diffVert, 2},
      {"Flag/Wind", "24", &Values::wind, 100},
      {"Flag/Gravity", "201", &Values::gravity, 100},
      {"3DText/Tracking", "49", &Values::tracking, 125},
      {"Misc/GradDir", "1", &Values::gradDir, 1},
      {"Misc/GradDir", "2", &Values::gradDir, 0},
      {"Misc/GradDir", "-1", &Values::gradDir, 0},
  };
  for (const Case& c : cases) {
    const QStringList path = QString(c.key).split('/');
    const Values values = read(fileWith({{c.key, c.stored}}));
    EXPECT_EQ(values.*c.field, c.expected) << c.key << "=" << c.stored;
  }
}

TEST(PaletteSettings, SwitchesTurnOnOnlyForTheNumberOne) {
  // Text after the number is ignored, but a fraction counts: "1abc" is on while "1.5" is off, not
  // cut down to 1.
  const std::pair<const char*, bool> cases[] = {
      {"1", true}, {"1abc", true}, {"0", false}, {"2", false}, {"1.5", false}, {"word", false}, {"", false}};
  for (const auto& [stored, on] : cases)
    EXPECT_EQ(read(fileWith({{"DropShadow/Border", stored}})).border, on) << stored;
}

TEST(PaletteSettings, ColoursReadInEitherCaseAndWithGarbage) {
  EXPECT_EQ(read(fileWith({{"Stereo/Color1", "FF0000"}})).stereoColor1, qRgb(255, 0, 0));
  EXPECT_EQ(read(fileWith({{"Stereo/Color1", "ff0000"}})).stereoColor1, qRgb(255, 0, 0));
  EXPECT_EQ(read(fileWith({{"Stereo/Color1", "00ff00"}})).stereoColor1, qRgb(0, 255, 0));
  // Empty text means missing and gives the white default, whereas text without leading hex digits,
  // as in the next check, reads as zero, hence black.
  EXPECT_EQ(read(fileWith({{"Stereo/Color2", ""}})).stereoColor2, qRgb(255, 255, 255));
  EXPECT_EQ(read(fileWith({{"Stereo/Color2", "nonsense"}})).stereoColor2, qRgb(0, 0, 0));
  // Digits beyond six keep only red, green and blue.
  EXPECT_EQ(read(fileWith({{"3DText/Color", "12345678"}})).textColor, qRgb(0x34, 0x56, 0x78));
  // qRgb sets alpha to 255, so reading must restore the opaque alpha that the text leaves out.
  for (QRgb colour : {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(18, 52, 86)})
    EXPECT_EQ(colourFromText(colourText(colour)), colour);
}

TEST(PaletteSettings, PrefsSwitchesAndStorageMode) {
  struct Case {
    QMap<QString, QString> file;
    Prefs expected;
  };
  // Optimize falls back to 1 for 9, 0 and -3. Unlike the Border switch, DisableRevert is on for
  // "2".
  const Case cases[] = {
      {{}, {1, false, false}},
      {{{"Prefs/Optimize", "9"}}, {1, false, false}},
      {{{"Prefs/Optimize", "0"}}, {1, false, false}},
      {{{"Prefs/Optimize", "-3"}}, {1, false, false}},
      {{{"Prefs/Optimize", "3"}}, {3, false, false}},
      {{{"Prefs/Optimize", "4"}, {"Prefs/DisableUndo", "1"}}, {4, true, false}},
      {{{"Prefs/DisableUndo", "0"}, {"Prefs/DisableRevert", "2"}}, {1, false, true}},
      {{{"Prefs/DisableUndo", "yes"}}, {1, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(readPrefs(fileWith(c.file)), c.expected);
}

TEST(PaletteSettings, TypedLineBreaksNeverSplitALine) {
  Values values;
  values.opacity = "7\r5\n";
  // Index 1 is DropShadow/Opacity in file order. Each break becomes one space and the end is not
  // trimmed, so four characters stay four.
  EXPECT_EQ(entries(values)[1].value, "7 5 ");
}
