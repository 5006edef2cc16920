/*
 * Checks the table of file types and the two things derived from it by semicolon-separated type
 * names: the filter text for Qt's file dialogs and the test whether a file name fits.
 */
#include <gtest/gtest.h>

#include "app/FileTypes.h"

TEST(FileTypes, TheNineTypesInRegistrationOrder) {
  struct Row {
    const char *name, *extension, *macType, *creator;
  };
  const Row expected[] = {
      {"PICT", ".pic", "PICT", "????"}, {"JPEG", ".jpg", "JPEG", "????"}, {"GIF", ".gif", "GIFf", "????"},
      {"BMP", ".bmp", "", "????"},      {"3DMF", ".3dmf", "3DMF", "ttxt"}, {"3DM", ".3dm", "3DMF", "ttxt"},
      {"MOV", ".mov", "moov", ""},      {"XML", ".xml", "", "ttxt"},       {"DXF", ".dxf", "text", ""},
  };
  const auto& types = FileTypes::all();
  // Has to stop the test on failure, since the loop below indexes nine entries.
  ASSERT_EQ(types.size(), 9);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(types[i]->name, expected[i].name);
    EXPECT_EQ(types[i]->extension, expected[i].extension);
    EXPECT_EQ(types[i]->macType, expected[i].macType);
    EXPECT_EQ(types[i]->creator, expected[i].creator);
  }
  // The lookup ignores case and returns the address of the shared type object, or null for an
  // unknown name.
  EXPECT_EQ(FileTypes::byName("pict"), &FileTypes::pPICT);
  EXPECT_EQ(FileTypes::byName("TIFF"), nullptr);
}

TEST(FileTypes, DialogFilterOfNames) {
  EXPECT_EQ(FileTypes::dialogFilter("MOV"), "MOV (*.mov *.MOV)");
  EXPECT_EQ(FileTypes::dialogFilter("3DMF;3DM"),
            "3DMF, 3DM (*.3dmf *.3DMF *.3dm *.3DM);;3DMF (*.3dmf *.3DMF);;3DM (*.3dm *.3DM)");
  const QString pictures = FileTypes::dialogFilter("PICT;JPEG;GIF;BMP");
  EXPECT_TRUE(pictures.startsWith("PICT, JPEG, GIF, BMP (*.pic *.PIC *.pict *.PICT *.pct *.PCT *.jpg *.JPG"));
  // Several names give one combined entry followed by one for each name: four names make five
  // entries, hence four separators.
  EXPECT_EQ(pictures.count(";;"), 4);
  // An unknown name is dropped, and the one left gets no combined entry.
  EXPECT_EQ(FileTypes::dialogFilter("TIFF;MOV"), "MOV (*.mov *.MOV)");
  EXPECT_EQ(FileTypes::dialogFilter(""), "All Files (*)");
}

TEST(FileTypes, AcceptsFilesByExtension) {
  EXPECT_TRUE(FileTypes::accepts("PICT;JPEG;GIF;BMP", "/tmp/Photo.JPEG"));
  EXPECT_TRUE(FileTypes::accepts("PICT;JPEG;GIF;BMP", "a.pct"));
  EXPECT_FALSE(FileTypes::accepts("PICT;JPEG;GIF;BMP", "model.3dmf"));
  // Without a dot, the name has no extension to match.
  EXPECT_FALSE(FileTypes::accepts("PICT", "pic"));
}
