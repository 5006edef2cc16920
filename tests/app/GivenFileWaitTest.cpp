#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>

#include "app/App.h"
#include "app/Module1.h"
#include "palette/Window1.h"
#include "support/TestSupport.h"

// A file handed over by a second start while a modal dialog asks something
// (the save prompt, a message) opens once that dialog is gone: opening it
// at once would close the document under the question.
TEST(GivenFileWait, AFileHandedOverDuringAModalDialogOpensAfterIt) {
  QStringList messages;
  Module1::messageBoxHook = [&](const QString& message, int) { messages << message; };
  Window1::instance()->show();
  QDialog question;
  question.setWindowModality(Qt::ApplicationModal);
  question.show();
  QTemporaryDir folder;
  App::instance()->openGivenFile(folder.filePath("handed.png"));
  QCoreApplication::processEvents();
  // An open under way shows its first step on the bar.
  EXPECT_EQ(Window1::instance()->PBar->value(), 0) << "the file began to open under the modal dialog";
  EXPECT_TRUE(messages.isEmpty());
  question.close();
  EXPECT_TRUE(TestSupport::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{"Unable to open picture: handed.png (no such file or directory)"});
  Module1::messageBoxHook = nullptr;
}
