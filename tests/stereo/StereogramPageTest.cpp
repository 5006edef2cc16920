// The stereogram through the real palette: the page's controls, the tile
// well, the Colors window, and Convert, Cancel and a failed set-up.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <set>

#include "app/iniClass.h"
#include "convert/ConvertRunFixture.h"
#include "stereo/StereogramGenerator.h"
#include "stereo/frmStereoColor.h"

namespace {

constexpr int kStereogram = 3;
constexpr QRgb kBlack = 0xff000000u, kWhite = 0xffffffffu;

class StereogramPage : public ConvertRunTest {
protected:
  void SetUp() override {
    ConvertRunTest::SetUp();
    // Assigned after the base set-up so that these answers are the ones in force. The hook counts
    // each request and returns chosenColour, where an empty optional stands for a cancelled
    // dialog.
    Window1::colorDialogHook = [this](const QColor&) {
      ++colourDialogs;
      return chosenColour;
    };
    Window1::chooseTileFile = [this] { return chosenFile; };
  }
  void TearDown() override {
    // These hooks are static, and some tests give them lambdas that capture local variables, so
    // they must be cleared before a later test can call them.
    frmStereoColor::modalHook = nullptr;
    frmStereoColor::colorDialogHook = nullptr;
    Window1::chooseTileFile = nullptr;
    Stereo::bufferMaker = nullptr;
    // Tests that need preferences create this object with new and leave its deletion to the
    // fixture. The null pointer keeps later code off the deleted object.
    if (Module1::myINI) {
      delete Module1::myINI;
      Module1::myINI = nullptr;
    }
    if (Dialog1* picture = view()) {
      // A finished conversion leaves the picture modified, so the flag is cleared first and Close
      // meets no unsaved change.
      picture->setModified(false);
      picture->Close();
    }
    ConvertRunTest::TearDown();
  }

  QString pictureFile(const QString& name, const Picture& picture) {
    const QString path = folder.filePath(name);
    // The suffix in name decides the file format, which is how the tests get BMP, PNG and TIFF
    // files. EXPECT is used because ASSERT works only in functions returning void.
    EXPECT_TRUE(picture.image().save(path));
    return path;
  }
  // A file dragged onto the well and dropped there. The events go to the
  // well itself: outside a real drag the application does not route them.
  // Answers whether the well took the drag.
  bool drop(const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QObject* well = palette->Canvas1;
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    well->event(&enter);
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even when the enter event was refused, so the well's own check on dropping
    // is tested too. The result reports only the enter event, not whether a tile was loaded.
    well->event(&event);
    return enter.isAccepted();
  }
  QString stored(const QString& key) {
    // Needs Module1::myINI to be set, so a test must create the preferences object before calling
    // this.
    QString value;
    Module1::myINI->GetPreference("Stereo2", key, value);
    return value;
  }
  void expectTiledTexture() {
    EXPECT_TRUE(palette->BevelButtonTT->Value());
    EXPECT_FALSE(palette->BevelButtonRS->Value());
    EXPECT_TRUE(palette->PushButton2->isEnabled());
    EXPECT_TRUE(palette->Canvas1->isEnabled());
  }
  // Black far away with a white (near) square in the middle.
  static Picture depthPicture(int width, int height) {
    return TestSupport::makePicture(width, height, [=](int x, int y) {
      // Strict comparisons leave the edges out: for 240 by 120 the near area is |x - 120| < 40 and
      // |y - 60| < 30, so columns 81 to 159 and rows 31 to 89 are white.
      return std::abs(x - width / 2) < width / 6 && std::abs(y - height / 2) < height / 4 ? kWhite : kBlack;
    });
  }

  int colourDialogs = 0;
  std::optional<QColor> chosenColour;
  QString chosenFile;
  QTemporaryDir folder;
};

}  // namespace

TEST_F(StereogramPage, MinAndMaxStayAtLeastFourApartAndResetGivesEightAndFourteen) {
  struct Move {
    int min, max;         // before
    bool movesMin;        // which slider the user moves
    int to;
    int minAfter, maxAfter;
  };
  // Moving one slider pushes the other only when the gap would fall under four: minimum 13 against
  // maximum 14 pushes the maximum to 17, and maximum 9 against minimum 8 pushes the minimum to 5.
  // Minimum 10 leaves exactly four and maximum 20 widens the gap, so in those two rows the other
  // slider stays.
  for (const Move& m : {Move{8, 14, true, 13, 13, 17}, Move{8, 14, false, 9, 5, 9}, Move{8, 14, true, 16, 16, 20},
                        Move{8, 14, false, 5, 1, 5}, Move{8, 14, true, 10, 10, 14}, Move{8, 14, false, 20, 8, 20}}) {
    // The sliders still hold the previous row's values, so setting the maximum may push the
    // minimum. Setting the minimum afterwards puts that right and pushes nothing, since the
    // starting values are six apart.
    palette->Slider28->setValue(m.max);
    palette->Slider27->setValue(m.min);
    (m.movesMin ? palette->Slider27 : palette->Slider28)->setValue(m.to);
    EXPECT_EQ(palette->Slider27->value(), m.minAfter) << m.to;
    EXPECT_EQ(palette->Slider28->value(), m.maxAfter) << m.to;
  }
  for (const auto& [min, max] : {std::pair{12, 16}, std::pair{1, 5}, std::pair{16, 20}}) {
    palette->Slider28->setValue(max);
    palette->Slider27->setValue(min);
    palette->btnNewTextPicture1->click();
    EXPECT_EQ(palette->Slider27->value(), 8);
    EXPECT_EQ(palette->Slider28->value(), 14);
  }
}

TEST_F(StereogramPage, BackgroundButtonsAndDotColours) {
  EXPECT_TRUE(palette->BevelButtonRS->Value());
  EXPECT_FALSE(palette->PushButton2->isEnabled());
  chosenColour = QColor(10, 20, 30);
  palette->Rectangle2_MouseDown(3, 3);
  EXPECT_EQ(palette->Rectangle2->FillColor(), QColor(10, 20, 30));
  chosenColour.reset();  // cancelled
  palette->Rectangle3_MouseDown(3, 3);
  EXPECT_EQ(palette->Rectangle3->FillColor(), QColor(Qt::white));
  EXPECT_EQ(colourDialogs, 2);

  palette->BevelButtonTT->click();
  expectTiledTexture();
  palette->BevelButtonTT->click();  // pressed again: stays down
  expectTiledTexture();
  // A colour is ready to be returned, so a dialog opened by mistake would show both in the count
  // and in the fill.
  chosenColour = QColor(1, 2, 3);
  palette->Rectangle2_MouseDown(3, 3);
  EXPECT_EQ(colourDialogs, 2) << "no colour dialog while the tile is chosen";
  EXPECT_EQ(palette->Rectangle2->FillColor(), QColor(10, 20, 30));

  palette->BevelButtonRS->click();
  EXPECT_TRUE(palette->BevelButtonRS->Value());
  EXPECT_FALSE(palette->BevelButtonTT->Value());
  EXPECT_FALSE(palette->PushButton2->isEnabled());
  EXPECT_FALSE(palette->Canvas1->isEnabled());

  const StereogramSettings settings = palette->stereogramSettings();
  EXPECT_TRUE(settings.randomStatic);
  // Dot colours are passed without alpha, so the opaque qRgb value is masked: 10, 20, 30 becomes
  // 0x0a141e.
  EXPECT_EQ(settings.dotColour1, qRgb(10, 20, 30) & 0xffffffu);
  EXPECT_EQ(settings.dotColour2, 0xffffffu);
  EXPECT_EQ(settings.minDistance, 8);
  EXPECT_EQ(settings.maxDistance, 14);
}

TEST_F(StereogramPage, TheWellTakesPicturesOnlyWhileTheTileIsChosen) {
  // Half red and half blue, so that scaling and cropping can be told apart: squeezed from 200 to
  // 72 columns, the border falls at column 36 and column 70 is blue, while a crop from the left
  // would leave it red. The height of 50 already fits and stays.
  const QString wide = pictureFile("wide.bmp", TestSupport::makePicture(200, 50, [](int x, int) {
    return x < 100 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
  }));
  const Picture smallPicture = TestSupport::makePicture(40, 30, [](int x, int y) { return qRgb(x * 5, y * 7, 99); });
  const QString small = pictureFile("small.bmp", smallPicture);
  QFile broken(folder.filePath("broken.bmp"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();

  // At start the well is enabled, but Random Static refuses drops.
  EXPECT_TRUE(palette->Canvas1->isEnabled());
  drop(wide);
  EXPECT_TRUE(palette->tileCanvas->isNull());

  palette->BevelButtonTT->click();
  EXPECT_TRUE(drop(wide));
  ASSERT_EQ(palette->tileCanvas->size(), QSize(72, 50));
  EXPECT_EQ(palette->tileCanvas->row(20)[3] & 0xffffffu, 0xff0000u);
  EXPECT_EQ(palette->tileCanvas->row(20)[70] & 0xffffffu, 0x0000ffu);
  drop(small);
  EXPECT_EQ(palette->tileCanvas, smallPicture);
  drop(broken.fileName());
  EXPECT_EQ(palette->tileCanvas, smallPicture);
  // PNG and TIFF files, lossless, too.
  const Picture other = TestSupport::makePicture(30, 20, [](int x, int y) { return qRgb(x * 8, 200, y * 12); });
  for (const char* name : {"other.png", "other.tif"}) {
    // Emptied first, since a refused drop would leave the previous tile in place, and after the
    // PNG that tile already equals the picture expected from the TIFF.
    palette->tileCanvas = Picture();
    EXPECT_TRUE(drop(pictureFile(name, other))) << name;
    EXPECT_EQ(palette->tileCanvas, other) << name;
  }
  drop(small);
  // Only picture files are taken.
  EXPECT_FALSE(drop(folder.filePath("notes.txt")));

  chosenFile = wide;
  palette->PushButton2->click();
  EXPECT_EQ(palette->tileCanvas->size(), QSize(72, 50));
  chosenFile.clear();  // cancelled
  palette->PushButton2->click();
  EXPECT_EQ(palette->tileCanvas->size(), QSize(72, 50));

  // The well shows the tile stretched over its 72 x 72.
  const QImage shown = palette->Canvas1->grab().toImage();
  // Row 60 lies below the tile's own 50 rows, so finding its colours there proves the stretching
  // in height.
  EXPECT_EQ(shown.pixel(2, 60) & 0xffffffu, 0xff0000u);
  EXPECT_EQ(shown.pixel(70, 60) & 0xffffffu, 0x0000ffu);
}

TEST_F(StereogramPage, FirstVisitOfTheColorsWindowMakesABlackAndWhiteTileThatOkHandsOver) {
  Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
  Picture made;
  // Stands in for the window's modal loop: the checks and clicks run while the click on
  // BevelButton5 is still in progress.
  frmStereoColor::modalHook = [&](frmStereoColor* window) {
    EXPECT_EQ(window->windowTitle(), "Colors");
    EXPECT_EQ(window->PopupMenu1->currentText(), "3");
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(window->Rectangle3[i]->isHidden(), i >= 3) << i;
      EXPECT_EQ(window->Rectangle3[i]->FillColor(), i == 0 ? QColor(Qt::black) : QColor(Qt::white)) << i;
    }
    made = window->tileCanvas;
    // Three swatches are in use but two of them are white, so the tile can hold only two distinct
    // colours. Alpha is forced on so that it cannot add more.
    std::set<QRgb> colours;
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 72; ++x) colours.insert(made.row(y)[x] | 0xff000000u);
    EXPECT_EQ(colours, (std::set<QRgb>{kBlack, kWhite}));
    window->PushButton1->click();
  };
  palette->BevelButton5->click();
  EXPECT_EQ(frmStereoColor::existing(), nullptr);
  ASSERT_EQ(palette->tileCanvas->size(), QSize(72, 72));
  EXPECT_EQ(palette->tileCanvas, made);
  expectTiledTexture();
  EXPECT_EQ(stored("Color0"), "0");
  EXPECT_EQ(stored("Color5"), "FFFFFF");
  // The stored number is the popup's index, not the count of colours: 0 stands for the entry "3",
  // and in the next test 3 stands for "6".
  EXPECT_EQ(stored("NumOfColors"), "0");
}

TEST_F(StereogramPage, TheColorsWindowKeepsItsColoursAndEveryButtonMakesATile) {
  Module1::myINI = new iniClass(folder.filePath("Voxtrope.ini"));
  // Color1 is left unset and Color3 is unreadable; both come up white, and Color3 is written back
  // as FFFFFF. Lower-case digits are read too, but come back in upper case.
  Module1::myINI->SetPreference("Stereo2", "Color0", "0");
  Module1::myINI->SetPreference("Stereo2", "Color2", "abcdef");
  Module1::myINI->SetPreference("Stereo2", "Color3", "not a colour");
  Module1::myINI->SetPreference("Stereo2", "NumOfColors", "3");
  int pickers = 0;
  frmStereoColor::colorDialogHook = [&](const QColor&) {
    ++pickers;
    return std::optional<QColor>();
  };
  Picture last;
  frmStereoColor::modalHook = [&](frmStereoColor* window) {
    EXPECT_EQ(window->PopupMenu1->currentText(), "6");
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(window->Rectangle3[i]->isHidden()) << i;
    EXPECT_EQ(window->Rectangle3[2]->FillColor(), QColor(0xab, 0xcd, 0xef));
    EXPECT_EQ(window->Rectangle3[3]->FillColor(), QColor(Qt::white));
    std::vector<Picture> tiles{window->tileCanvas};
    window->PushButton4->click();  // Fractal
    tiles.push_back(window->tileCanvas);
    window->PushButton2->click();  // Random Static
    tiles.push_back(window->tileCanvas);
    window->PushButton3->click();  // Remix
    tiles.push_back(window->tileCanvas);
    window->Rectangle3_MouseDown(1, 5, 5);  // picker cancelled: same colour, new tile
    tiles.push_back(window->tileCanvas);
    EXPECT_EQ(window->Rectangle3[1]->FillColor(), QColor(Qt::white));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i].size(), QSize(72, 72)) << i;
      if (i > 0) {
        EXPECT_NE(tiles[i], tiles[i - 1]) << i;
      }
    }
    // Fewer colours hide swatches but keep their colours.
    window->PopupMenu1->setCurrentIndex(0);
    EXPECT_TRUE(window->Rectangle3[3]->isHidden());
    EXPECT_EQ(window->Rectangle3[2]->FillColor(), QColor(0xab, 0xcd, 0xef));
    // Taken after the popup change, because the close box must hand over the tile last shown, just
    // as OK does.
    last = window->tileCanvas;
    window->close();  // the window manager's close box
  };
  palette->BevelButton5->click();
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(palette->tileCanvas, last);
  EXPECT_EQ(stored("Color2"), "ABCDEF");
  EXPECT_EQ(stored("Color3"), "FFFFFF");
  EXPECT_EQ(stored("NumOfColors"), "0");
}

TEST_F(StereogramPage, ConvertMakesARandomDotStereogramInsideTheSelection) {
  palette->CreateThisPicture(depthPicture(240, 120));
  const Picture before = palette->OPict.copy();
  choose(kStereogram);
  dragRectangle(QPoint(10, 10), QPoint(230, 110));
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(view()->Modified());
  expectIdlePalette();

  const Picture& result = palette->OPict;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 240; ++x) {
      // The drag's end point is exclusive: column 230 and row 110 must keep their old pixels.
      const bool inside = x >= 10 && x < 230 && y >= 10 && y < 110;
      const QRgb pixel = result.row(y)[x] | 0xff000000u;
      if (inside)
        ASSERT_TRUE(pixel == kBlack || pixel == kWhite) << x << ", " << y;
      else
        ASSERT_EQ(pixel, before.row(y)[x] | 0xff000000u) << x << ", " << y;
    }
  // Far (black) pixels repeat 90 apart, near (white) ones 77 apart.
  for (int x = 60; x <= 70; ++x) EXPECT_EQ(result.row(15)[x - 45], result.row(15)[x + 45]) << x;
  // Row 60 crosses the near square, and the compared pair is centred on x: 38 to the left and 39
  // to the right make 77. For x = 115 that means columns 77 and 154, both inside the selection.
  // Row 15, used for the far distance, lies above the square, which starts at row 31.
  for (int x = 115; x <= 125; ++x) EXPECT_EQ(result.row(60)[x - 38], result.row(60)[x + 39]) << x;
}

TEST_F(StereogramPage, ConvertWithTheTileGivesTheTiledStereogramOfTheBox) {
  palette->CreateThisPicture(depthPicture(200, 100));
  const Picture before = palette->OPict.copy();
  frmStereoColor::modalHook = [](frmStereoColor* window) { window->PushButton4->click(); };
  palette->BevelButton5->click();
  choose(kStereogram);
  dragRectangle(QPoint(5, 8), QPoint(190, 90));
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  EXPECT_TRUE(messages.isEmpty());

  // The tiled background has no chance in it: the run's result is known.
  Picture expected = before.copy();
  EffectRun run;
  // Calls the generator directly with the palette's settings, the same tile included, and the
  // untouched picture as its source. It writes into expected, which the loop below compares inside
  // the box only.
  ASSERT_EQ(makeStereogram(palette->stereogramSettings(), before, expected, QRect(QPoint(5, 8), QPoint(190, 90)), run),
            StereogramEnding::Finished);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 5 && x < 190 && y >= 8 && y < 90;
      ASSERT_EQ(palette->OPict.row(y)[x], (inside ? expected : before).row(y)[x]) << x << ", " << y;
    }
}

TEST_F(StereogramPage, CancelLeavesThePictureAsItWas) {
  palette->CreateThisPicture(depthPicture(300, 200));
  const Picture before = palette->OPict.copy();
  choose(kStereogram);
  palette->PushButton19_Action();
  pressConvert();
  palette->PushButton1->click();  // "Cancel"
  ASSERT_TRUE(waitForEnd());
  // A cancelled run must leave neither a partial result nor the modified mark that a finished run
  // sets.
  EXPECT_TRUE(palette->OPict == before);
  EXPECT_FALSE(view()->Modified());
  EXPECT_TRUE(messages.isEmpty());
  expectIdlePalette();
}

TEST_F(StereogramPage, BuffersThatCannotBeMadeAreReportedOnceAndChangeNothing) {
  palette->CreateThisPicture(depthPicture(80, 60));
  const Picture before = palette->OPict.copy();
  // An empty Picture plays the part of a buffer that could not be created. The replacement stays
  // in force until TearDown clears it.
  Stereo::bufferMaker = [](QSize) { return Picture(); };
  choose(kStereogram);
  palette->PushButton19_Action();
  pressConvert();
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(messages, QStringList{"Error creating buffers!"});
  EXPECT_EQ(icons, QList<int>{2});
  EXPECT_TRUE(palette->OPict == before);
  EXPECT_FALSE(view()->Modified());
  expectIdlePalette();
}
