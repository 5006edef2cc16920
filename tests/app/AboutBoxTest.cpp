/*
 * Drives the one window that AboutBox::instance() hands to each test, checking its layout, the
 * ways it closes, its web link and the fit of its texts. State carries over between tests: the
 * second test leaves the window moved and on the second tab, while the first expects it centred on
 * the first tab, so the first has to run before it in one process. Link clicks are caught either
 * by a UrlRecorder registered with QDesktopServices or by Desktop::openHook, so no browser starts.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "app/AboutBox.h"
#include "app/Module1.h"
#include "app/Resources.h"
#include "platform/Desktop.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/StaticText.h"

namespace {

// QDesktopServices calls its handler by slot name through the meta-object. That is why this class
// needs Q_OBJECT, a slot named open, and the .moc include further down.
class UrlRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

TEST(AboutBox, OpensCentredWithItsTabsVersionAndLogos) {
  AboutBox* about = AboutBox::instance();
  about->show();
  EXPECT_EQ(about->windowTitle(), "About Voxtrope...");
  EXPECT_EQ(about->size(), QSize(453, 207));
  const QRect screen = QGuiApplication::screens().first()->geometry();
  // One pixel of slack covers integer rounding: a window 453 by 207 has odd sides and cannot sit
  // exactly in the middle of a screen with even ones.
  EXPECT_LE(std::abs(about->geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(about->geometry().center().y() - screen.center().y()), 1);

  ASSERT_EQ(about->TabPanel1->count(), 2);
  EXPECT_EQ(about->TabPanel1->tabText(0), "About Voxtrope...");
  EXPECT_EQ(about->TabPanel1->tabText(1), "Contact Information");
  EXPECT_EQ(about->TabPanel1->currentIndex(), 0);
  EXPECT_EQ(about->StaticText8->Text(), VOX_VERSION);
  EXPECT_EQ(about->StaticText2->Text(), "Programming and Design Concepts:");
  EXPECT_TRUE(about->PushButton1->isDefault());

  // The canvases show the shared resource pictures, made transparent.
  ASSERT_NE(Resources::aboutLogo(), nullptr);
  EXPECT_EQ(about->Canvas1->Backdrop(), Resources::aboutLogo());
  EXPECT_EQ(about->Canvas2->Backdrop(), Resources::RuvLogo2x1());
  EXPECT_EQ(Resources::aboutLogo()->Transparent, 1);
  EXPECT_EQ(Resources::RuvLogo2x1()->Transparent, 1);

  // Controls on the tabs sit where the window's table puts them.
  EXPECT_EQ(about->Canvas1->mapTo(about, QPoint(0, 0)), QPoint(129, 65));
  // mapTo adds up the offsets of the parent widgets, so the position can be read although the
  // first tab is the current one.
  EXPECT_EQ(about->StaticText12->mapTo(about, QPoint(0, 0)), QPoint(29, 110));
}

TEST(AboutBox, OkReturnAndEscapeHideTheSameWindowWhichComesBackInPlace) {
  AboutBox* about = AboutBox::instance();
  // Key 0 stands for a mouse click on the button; the other values are sent to the window as key
  // presses. Each round hides the window, so each begins by showing it again.
  for (int key : {0, int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
    SCOPED_TRACE(key);
    about->show();
    ASSERT_TRUE(about->isVisible());
    if (key == 0)
      QTest::mouseClick(about->PushButton1, Qt::LeftButton);
    else
      QTest::keyClick(about, Qt::Key(key));
    EXPECT_FALSE(about->isVisible());
  }
  // Position and tab are changed while the window is hidden, then must survive a full show and
  // hide. A window built anew or centred again on each show would fail here.
  about->move(40, 30);
  about->TabPanel1->setCurrentIndex(1);
  about->show();
  about->hide();
  EXPECT_EQ(AboutBox::instance(), about);
  about->show();
  EXPECT_EQ(about->pos(), QPoint(40, 30));
  EXPECT_EQ(about->TabPanel1->currentIndex(), 1);
}

TEST(AboutBox, LinkOpensTheProductPageWhereverTheButtonComesUp) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("https", &recorder, "open");
  AboutBox* about = AboutBox::instance();
  about->show();
  about->TabPanel1->setCurrentIndex(1);
  Widgets::StaticText* link = about->StaticText12;
  QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
  // The release lies far outside the label, yet it still has to open the page.
  QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-300, 200));
  // The handler is taken away before the assertion below, which may leave the test early;
  // otherwise QDesktopServices would keep pointing at a recorder that has gone out of scope.
  QDesktopServices::unsetUrlHandler("https");
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0].scheme(), "https");

  // The enter handler is called directly, with no real pointer movement. The hand belongs to the
  // link alone, and the window around it keeps its arrow.
  about->StaticText12_MouseEnter();
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(about->cursor().shape(), Qt::ArrowCursor);
}

#include "AboutBoxTest.moc"

// Text widths are measured in the face the layout is made for, which the
// tests' main loads from the program's resources.
TEST(AboutBox, CreditsStandClearOfTheLogo) {
  AboutBox* about = AboutBox::instance();
  about->show();
  ASSERT_EQ(QFontInfo(about->StaticText3->font()).family(), "Liberation Sans");
  for (const Widgets::StaticText* credit : {about->StaticText3, about->StaticText4}) {
    // The right edge of the text itself, not of the label, which may be wider. x() counts from the
    // parent widget, so the comparison relies on credits and canvas having the same parent.
    const int right = credit->x() + credit->fontMetrics().horizontalAdvance(credit->Text());
    EXPECT_LT(right, about->Canvas1->x()) << credit->Text().toStdString();
  }
}

TEST(AboutBox, EveryTextShowsWholeAndSaysOnlyWhatIsTrue) {
  AboutBox* about = AboutBox::instance();
  about->show();
  about->TabPanel1->setCurrentIndex(1);
  for (const Widgets::StaticText* label : about->findChildren<Widgets::StaticText*>()) {
    // A wrapping label breaks its text into lines, so its full one-line width says nothing about
    // whether it fits.
    if (label->wordWrap()) continue;
    EXPECT_EQ(QFontInfo(label->font()).family(), "Liberation Sans") << label->Text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->Text()), label->width()) << label->Text().toStdString();
  }
  EXPECT_TRUE(about->StaticText10->Text().contains('@'));
  // The program ships no licence text, so the notice points to none.
  EXPECT_FALSE(about->StaticText7->Text().contains("licen", Qt::CaseInsensitive));
  EXPECT_FALSE(about->StaticText7->Text().contains("README"));
}

TEST(AboutBox, ALinkTheSystemCannotOpenIsReported) {
  QStringList messages;
  Module1::messageBoxHook = [&messages](const QString& text, int) { messages << text; };
  // Returning false plays a system that has no program for the link.
  Desktop::openHook = [](const QUrl&) { return false; };
  AboutBox* about = AboutBox::instance();
  about->show();
  about->StaticText12_MouseUp(1, 1);
  // Both hooks are static and outlive the test, and the message hook holds a reference to the
  // local list, so they are cleared before an assertion can return.
  Desktop::openHook = nullptr;
  Module1::messageBoxHook = nullptr;
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.at(0).startsWith("Unable to open the web page: no program on this system could open it. "
                                        "You can open it yourself: https://"))
      << messages.at(0).toStdString();
}
