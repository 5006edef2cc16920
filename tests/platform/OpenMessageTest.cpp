// The one form of the message an open that failed shows: what could not be
// opened, then the reader's reason in parentheses as a part of the
// sentence. Readers give their reasons as sentences ("The file is ...")
// or as the system words them ("No such file or directory").
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/PictureFiles.h"
#include "platform/ReadFile.h"

TEST(OpenMessage, TheReasonFollowsInParenthesesLowerCasedWithoutItsPeriod) {
  const struct {
    const char* what;
    const char* reason;
    const char* message;
  } cases[] = {
      {"picture: text.png", "The file is not a picture of a type the program opens.",
       "Unable to open picture: text.png (the file is not a picture of a type the program opens)"},
      {"picture: gone.png", "No such file or directory",
       "Unable to open picture: gone.png (no such file or directory)"},
      {"broken.3dmf", "the count 12 in TriMesh is larger than the text can hold",
       "Unable to open broken.3dmf (the count 12 in TriMesh is larger than the text can hold)"},
      // A first word written with further capitals is a name, and stays.
      {"picture: old.pict", "PICT version 3 is not read.", "Unable to open picture: old.pict (PICT version 3 is not read)"},
      {"model.3dmf", "TriMesh holds no points", "Unable to open model.3dmf (TriMesh holds no points)"},
      {"picture: a.png", "A", "Unable to open picture: a.png (a)"},
      {"notes.3dmf", "", "Unable to open notes.3dmf"},
      {"notes.3dmf", " . ", "Unable to open notes.3dmf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(unableToOpen(QString::fromUtf8(c.what), QString::fromUtf8(c.reason)).toStdString(), c.message);
  }
}

// Every path that opens a picture shows PictureFiles' message.
TEST(OpenMessage, AFileThatIsNoPictureOrIsMissingIsNamedWithItsReason) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile text(folder.filePath("text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Plain words, written as a picture's name.\n");
  text.close();
  ASSERT_TRUE(QDir(folder.path()).mkdir("folder.png"));
  const struct {
    const char* name;
    const char* message;
    const char* reason;
  } cases[] = {
      {"text.png", "Unable to open picture: text.png (the file is not a picture of a type the program opens)",
       "The file is not a picture of a type the program opens."},
      {"missing.png", "Unable to open picture: missing.png (no such file or directory)",
       "No such file or directory."},
      {"folder.png", "Unable to open picture: folder.png (it is a folder)", "It is a folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString error, reason;
    EXPECT_TRUE(PictureFiles::open(folder.filePath(QString::fromUtf8(c.name)), &error, &reason).isNull());
    EXPECT_EQ(error.toStdString(), c.message);
    // The reason alone stays a sentence of its own (as the iPhoto rows show it).
    EXPECT_EQ(reason.toStdString(), c.reason);
  }
}
