#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "dialogs/NewPicture.h"
#include "dialogs/frmNewPict.h"
#include "palette/Window1.h"

namespace {

struct SizeCase {
  const char* width;
  const char* height;
  const char* blankMessage;  // "" when accepted
  const char* textMessage;
};

class SizeChecks : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeChecks, GiveTheRightMessage) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(NewPicture::checkBlankSize(c.width, c.height), QString(c.blankMessage));
  EXPECT_EQ(NewPicture::checkTextSize(c.width, c.height), QString(c.textMessage));
}

const char* const kWidth = "Width must be between 1 and 5000";
const char* const kHeight = "Height must be between 1 and 5000";
const char* const kTextWidth = "Width must be between 150 and 5000";

INSTANTIATE_TEST_SUITE_P(Cases, SizeChecks,
                         testing::Values(SizeCase{"640", "480", "", ""},
                                         SizeCase{"1", "1", "", kTextWidth},
                                         SizeCase{"5000", "5000", "", ""},
                                         SizeCase{"0", "480", kWidth, kTextWidth},
                                         SizeCase{"5001", "480", kWidth, kTextWidth},
                                         SizeCase{"abc", "480", kWidth, kTextWidth},
                                         SizeCase{"", "480", kWidth, kTextWidth},
                                         SizeCase{"0.5", "480", kWidth, kTextWidth},
                                         SizeCase{"1.5", "480", "", kTextWidth},
                                         SizeCase{"149", "480", "", kTextWidth},
                                         SizeCase{"150", "480", "", ""},
                                         SizeCase{"200", "0", kHeight, kHeight},
                                         SizeCase{"0", "0", kWidth, kTextWidth}));

TEST(NewPictureRules, TypedSizesBecomeWholePixels) {
  EXPECT_EQ(NewPicture::wholeSize("640.7", "12abc"), QSize(640, 12));
  EXPECT_DOUBLE_EQ(NewPicture::typedNumber("  75%"), 75.0);
}

TEST(NewPictureRules, BackColorReadsAnyHexAndWritesWithoutPrefix) {
  EXPECT_EQ(NewPicture::decodeBackColor("FF0000"), QColor(255, 0, 0));
  EXPECT_EQ(NewPicture::decodeBackColor("0"), QColor(0, 0, 0));
  EXPECT_EQ(NewPicture::decodeBackColor("00ff80"), QColor(0, 255, 128));
  EXPECT_EQ(NewPicture::decodeBackColor("1FF0000"), QColor(255, 0, 0));
  EXPECT_EQ(NewPicture::encodeBackColor(QColor(255, 0, 16)), "FF0010");
  EXPECT_EQ(NewPicture::decodeBackColor(NewPicture::encodeBackColor(QColor(1, 2, 3))), QColor(1, 2, 3));
}

// Two faces every test run has: Liberation Sans, the program's own (loaded by
// the tests' main), and DejaVu Sans (scripts/install-deps), which is wider.
TEST(NewPictureRules, TextSizeIsOneBelowTheFirstTooWideSize) {
  // "Hello" in bold Liberation Sans is 2.445 em wide (H 0.722, e 0.556,
  // l 0.278 twice, o 0.611): 496 / 2.445 = 202.9, so 203 is the first size
  // too wide. Bold DejaVu Sans is 2.888 em: 496 / 2.888 = 171.7. Hinting
  // rounds each glyph's advance to whole pixels, which can move the edge by
  // one size; the font's own metrics decide it.
  const struct {
    const char* family;
    int size;
  } cases[] = {{"Liberation Sans", 202}, {"DejaVu Sans", 171}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const int size = NewPicture::textSize("Hello", c.family, 496);
    EXPECT_NEAR(size, c.size, 1);
    QFont font(c.family);
    font.setBold(true);
    font.setPixelSize(size);
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance("Hello"), 496);
    font.setPixelSize(size + 1);
    EXPECT_GT(QFontMetricsF(font).horizontalAdvance("Hello"), 496);
  }
  // A text already too wide at 8 is set at 7.
  EXPECT_EQ(NewPicture::textSize(QString(200, 'W'), "Liberation Sans", 496), 7);
  // The empty text never gets wider: the search still ends, at the largest size.
  EXPECT_EQ(NewPicture::textSize(QString(), "Liberation Sans", 496), 4999);
}

TEST(NewPictureRules, FontListShowsPlainFamilyNamesOnce) {
  EXPECT_EQ(NewPicture::plainFontFamilies({"Nimbus Sans", "C059 [UKWN]", "C059 [URW]", "DejaVu Sans", "C059"}),
            (QStringList{"C059", "DejaVu Sans", "Nimbus Sans"}));
  EXPECT_EQ(NewPicture::plainFontFamilies({"Fancy [Brackets] Font"}), QStringList{"Fancy [Brackets] Font"});
}

// The white pixels of a text picture.
QRect inkOf(const Picture& picture) {
  QRect ink;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (qRed(picture.row(y)[x]) > 128) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST(NewPictureRules, TextPictureIsWhiteTextOnBlackInTheChosenFont) {
  const Picture liberation = NewPicture::text({300, 400}, "Hi", "Liberation Sans");
  const Picture dejaVu = NewPicture::text({300, 400}, "Hi", "DejaVu Sans");
  ASSERT_EQ(liberation.size(), QSize(300, 400));
  EXPECT_EQ(liberation.row(0)[0], qRgb(0, 0, 0));
  EXPECT_EQ(liberation.row(399)[299], qRgb(0, 0, 0));
  // "Hi" has to fit 300 - 144 = 156 pixels. Bold Liberation Sans: 1.0 em,
  // size 156, the line 179 high, so the baseline is 200 + 179 / 4 = 244;
  // the ink runs from H's left bearing (11) past x 72 to the end of the i,
  // and from the i's dot (0.73 em above the baseline) down to it. Bold
  // DejaVu Sans: 1.18 em, size 132, baseline 238.
  const struct {
    const Picture& picture;
    QRect ink;
  } cases[] = {{liberation, QRect(QPoint(82, 130), QPoint(216, 242))},
               {dejaVu, QRect(QPoint(84, 138), QPoint(216, 237))}};
  for (const auto& c : cases) {
    const QRect ink = inkOf(c.picture);
    SCOPED_TRACE(testing::Message() << ink.left() << "," << ink.top() << " to " << ink.right() << "," << ink.bottom());
    EXPECT_NEAR(ink.left(), c.ink.left(), 1);
    EXPECT_NEAR(ink.top(), c.ink.top(), 1);
    EXPECT_NEAR(ink.right(), c.ink.right(), 1);
    EXPECT_NEAR(ink.bottom(), c.ink.bottom(), 1);
  }
  const Picture empty = NewPicture::text({200, 50}, QString(), "Liberation Sans");
  EXPECT_EQ(empty, NewPicture::blank({200, 50}, Qt::black));
}

class NewPictureDialog : public testing::Test {
protected:
  void SetUp() override {
    ini = std::make_unique<iniClass>(folder.filePath("Voxtrope.ini"));
    Module1::myINI = ini.get();
    Module1::messageBoxHook = [this](const QString& message, int icon) {
      messages << message;
      icons << icon;
    };
    palette = Window1::instance();
    palette->newCreateNew = false;
    palette->newPictureFlag = false;
  }
  void TearDown() override {
    Module1::myINI = nullptr;
    Module1::messageBoxHook = nullptr;
    frmNewPict::modalHook = nullptr;
  }
  QString stored(const QString& key) {
    QString value;
    ini->GetPreference("NewPicture", key, value);
    return value;
  }
  // Shows the dialog; inside runs while it is open.
  void show(const std::function<void(frmNewPict*)>& inside) {
    frmNewPict::modalHook = inside;
    frmNewPict::instance()->ShowModal();
    QCoreApplication::processEvents();
  }

  QTemporaryDir folder;
  std::unique_ptr<iniClass> ini;
  Window1* palette = nullptr;
  QStringList messages;
  QList<int> icons;
};

TEST_F(NewPictureDialog, OpensWithDefaultsWithoutASection) {
  show([](frmNewPict* dialog) {
    EXPECT_EQ(dialog->Rectangle1->FillColor(), QColor(Qt::white));
    EXPECT_EQ(dialog->EditField1->text(), "640");
    EXPECT_EQ(dialog->EditField2->text(), "480");
    EXPECT_EQ(dialog->EditField3->text(), "640");
    EXPECT_EQ(dialog->EditField4->text(), "480");
    EXPECT_EQ(dialog->EditField5->text(), "");
    EXPECT_EQ(dialog->PopupMenu1->currentIndex(), 0);
    EXPECT_EQ(dialog->TabPanel1->currentIndex(), 0);
    EXPECT_TRUE(dialog->RadioButton1[1]->isChecked());
    for (int row = 0; row < dialog->PopupMenu1->count(); ++row)
      EXPECT_FALSE(dialog->PopupMenu1->itemText(row).endsWith(']')) << dialog->PopupMenu1->itemText(row).toStdString();
  });
  EXPECT_FALSE(palette->newCreateNew);
}

TEST_F(NewPictureDialog, BlankPictureInTheSwatchColourAndSettingsKept) {
  ini->SetPreference("NewPicture", "BackColor", "FF0000");
  show([](frmNewPict* dialog) {
    EXPECT_EQ(dialog->Rectangle1->FillColor(), QColor(255, 0, 0));
    dialog->EditField1->setText("12");
    dialog->EditField2->setText("7");
    dialog->PushButton2->click();
  });
  ASSERT_TRUE(palette->newCreateNew);
  EXPECT_EQ(palette->pNewTemp.size(), QSize(12, 7));
  EXPECT_EQ(palette->pNewTemp.row(6)[11], qRgb(255, 0, 0));
  EXPECT_EQ(stored("Width"), "12");
  EXPECT_EQ(stored("BackColor"), "FF0000");
  EXPECT_EQ(frmNewPict::existing(), nullptr);
}

TEST_F(NewPictureDialog, RefusedValuesStayOpenWithAMessageAndAreSavedAsTyped) {
  show([this](frmNewPict* dialog) {
    dialog->EditField1->setText("0");
    dialog->PushButton2->click();
    EXPECT_EQ(messages, QStringList{"Width must be between 1 and 5000"});
    EXPECT_EQ(icons, QList<int>{0});
    EXPECT_EQ(frmNewPict::existing(), dialog) << "a refused value keeps the dialog open";
    EXPECT_FALSE(palette->newCreateNew);
    dialog->TabPanel1->setCurrentIndex(1);
    dialog->EditField3->setText("149");
    dialog->PushButton4->click();
    EXPECT_EQ(messages.last(), "Width must be between 150 and 5000");
    dialog->PushButton3->click();
  });
  EXPECT_FALSE(palette->newCreateNew);
  EXPECT_EQ(stored("Width"), "0");
  EXPECT_EQ(stored("tWidth"), "149");
  show([](frmNewPict* dialog) { EXPECT_EQ(dialog->EditField1->text(), "0"); });
}

TEST_F(NewPictureDialog, TextPictureFromTheTextTabAndStoredFont) {
  palette->newPictureFlag = true;
  // Not the first family of the list, so the stored choice shows.
  ini->SetPreference("NewPicture", "tFont", "Liberation Sans");
  ini->SetPreference("NewPicture", "tText", "Voxtrope");
  show([&](frmNewPict* dialog) {
    EXPECT_EQ(dialog->TabPanel1->currentIndex(), 1);
    EXPECT_EQ(dialog->EditField5->text(), "Voxtrope");
    ASSERT_GT(dialog->PopupMenu1->findText("DejaVu Sans"), -1);
    ASSERT_NE(dialog->PopupMenu1->itemText(0), "Liberation Sans");
    EXPECT_EQ(dialog->PopupMenu1->currentText(), "Liberation Sans");
    dialog->EditField3->setText("300");
    dialog->EditField4->setText("100");
    dialog->PushButton4->click();
  });
  ASSERT_TRUE(palette->newCreateNew);
  EXPECT_EQ(palette->pNewTemp, NewPicture::text({300, 100}, "Voxtrope", "Liberation Sans"));
  EXPECT_NE(palette->pNewTemp, NewPicture::text({300, 100}, "Voxtrope", "DejaVu Sans"));
}

TEST_F(NewPictureDialog, ClipboardPictureOrAMessage) {
  QApplication::clipboard()->clear();
  show([this](frmNewPict* dialog) {
    dialog->RadioButton1[0]->setChecked(true);
    EXPECT_FALSE(dialog->GroupBox1->isEnabled());
    dialog->PushButton2->click();
    EXPECT_EQ(messages, QStringList{"No picture found on clipboard."});
    QImage image(6000, 3, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    QApplication::clipboard()->setImage(image);
    dialog->PushButton2->click();
  });
  ASSERT_TRUE(palette->newCreateNew);
  EXPECT_EQ(palette->pNewTemp.size(), QSize(6000, 3));
  EXPECT_EQ(palette->pNewTemp.row(2)[5999], qRgb(1, 2, 3));
}

TEST_F(NewPictureDialog, CloseBoxAfterASuccessfulNewLeavesNoResult) {
  palette->newCreateNew = true;
  show([](frmNewPict* dialog) { dialog->close(); });
  EXPECT_FALSE(palette->newCreateNew);
}

}  // namespace
