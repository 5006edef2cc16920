/*
 * Builds a pattern tile and hands it to the palette. The constructor lays out the controls, then
 * restores the stored colours and draws a first tile, so one is ready before the window shows.
 * Later changes to colours, count or kind of tile go through setTile, which also refreshes the
 * preview. Leaving runs PushButton1_Action, then accept() and done(), where the preferences are
 * written and the window schedules its own deletion.
 */
#include "stereo/frmStereoColor.h"

#include <QCloseEvent>
#include <QPainter>

#include "app/Module1.h"
#include "app/iniClass.h"
#include "palette/Window1.h"
#include "platform/widgets/ColorRectangle.h"
#include "platform/widgets/Fonts.h"

namespace {

frmStereoColor* theWindow = nullptr;

}  // namespace

frmStereoColor* frmStereoColor::instance() {
  if (!theWindow) theWindow = new frmStereoColor();
  return theWindow;
}

frmStereoColor* frmStereoColor::existing() { return theWindow; }

frmStereoColor::frmStereoColor() : QDialog(Window1::existing()) {
  setWindowTitle("Colors");
  // CustomizeWindowHint drops the default title bar buttons; only the title is asked back, so no
  // close box is requested.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(363, 159);
  setModal(true);
  createControls();
  Event_Open();
}

frmStereoColor::~frmStereoColor() {
  if (theWindow == this) theWindow = nullptr;
}

void frmStereoColor::createControls() {
  const QFont font = Widgets::systemFont(11);
  auto place = [&font](QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    control->setFont(font);
  };
  StaticText1 = new QLabel("Number of Colors", this);
  place(StaticText1, 20, 14, 113, 20);
  PopupMenu1 = new QComboBox(this);
  place(PopupMenu1, 137, 14, 47, 20);
  PopupMenu1->addItems({"3", "4", "5", "6"});
  PushButton3 = new QPushButton("Remix", this);
  place(PushButton3, 191, 14, 69, 20);
  Canvas1 = new Widgets::Canvas(this);
  place(Canvas1, 271, 14, 72, 72);
  const int lefts[3] = {20, 110, 199};
  // Two rows of three: i % 3 picks the column and i < 3 the row, so swatch 4 stands at left 110,
  // top 76. The first three are visible, matching the popup's first row, "3".
  for (int i = 0; i < 6; ++i) {
    Rectangle3[i] = new Widgets::ColorRectangle(this);
    place(Rectangle3[i], lefts[i % 3], i < 3 ? 54 : 76, 60, 10);
    Rectangle3[i]->setFillColor(Qt::white);
    Rectangle3[i]->setVisible(i < 3);
    Rectangle3[i]->onMouseDown = [this, i](int x, int y) { return Rectangle3_MouseDown(i, x, y); };
  }
  PushButton2 = new QPushButton("Random Static", this);
  place(PushButton2, 20, 98, 113, 20);
  PushButton4 = new QPushButton("Fractal", this);
  place(PushButton4, 20, 124, 113, 20);
  PushButton1 = new QPushButton("OK", this);
  place(PushButton1, 271, 124, 72, 20);
  PushButton1->setDefault(true);
  PushButton1->setAutoDefault(true);

  Canvas1->onPaint = [this](QPainter& graphics) { Canvas1_Paint(graphics); };
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
  // Connected only now: addItems selects the first row, and that change would have run
  // PopupMenu1_Change before the swatches existed.
  connect(PopupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
  connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
  connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
}

void frmStereoColor::Event_Open() {
  PatternTile::Stereo2 stored;
  if (Module1::myINI) stored = PatternTile::readStereo2(*Module1::myINI);
  // The colours go in before the row, because a changed row draws a tile from them at once.
  for (int i = 0; i < 6; ++i) Rectangle3[i]->setFillColor(QColor(stored.colours[i]));
  // A changed row runs PopupMenu1_Change, as the user's choice does.
  PopupMenu1->setCurrentIndex(stored.numberRow);
  // Setting the row that is already current sends no signal, so without this call there would be
  // no first tile.
  GenerateTile();
}

int frmStereoColor::NumberOfColors() const { return PopupMenu1->currentText().toInt(); }

void frmStereoColor::ShowModal() {
  if (modalHook) {
    modalHook(this);
    // Reading closed_ is still valid if the hook closed the window, since deleteLater waits for
    // the event loop.
    if (!closed_) PushButton1_Action();
    return;
  }
  exec();
}

void frmStereoColor::setTile(const Picture& tile) {
  tileCanvas = tile;
  Canvas1->update();
}

void frmStereoColor::GenerateTile() {
  std::vector<QRgb> colours;
  // The mask drops the alpha byte: opaque red 0xffff0000 becomes 0x00ff0000. With "4" chosen,
  // swatches 0 to 3 are taken.
  for (int i = 0; i < NumberOfColors() && i < 6; ++i) colours.push_back(Rectangle3[i]->FillColor().rgb() & 0xffffffu);
  PatternTile::Random random(seed);
  setTile(PatternTile::colourTile(colours, random));
}

void frmStereoColor::PopupMenu1_Change() {
  const int shown = NumberOfColors();
  // Hiding the optional three first covers a smaller count: going from 6 to 4 leaves swatches 0 to
  // 3. Hidden swatches keep their colours.
  for (int i = 3; i < 6; ++i) Rectangle3[i]->setVisible(false);
  for (int i = 0; i < shown && i < 6; ++i) Rectangle3[i]->setVisible(true);
  GenerateTile();
}

bool frmStereoColor::Rectangle3_MouseDown(int index, int, int) {
  Widgets::ColorRectangle* swatch = Rectangle3[index];
  const QColor start = swatch->FillColor();
  const std::optional<QColor> chosen = Widgets::askForColour(this, start, "Select a Color", colorDialogHook);
  // Cancel gives nullopt and puts the start colour back; the tile is drawn again even then.
  swatch->setFillColor(chosen.value_or(start));
  GenerateTile();
  return false;
}

void frmStereoColor::PushButton2_Action() {
  PatternTile::Random random(seed);
  setTile(PatternTile::randomStaticTile(random));
}

void frmStereoColor::PushButton3_Action() { GenerateTile(); }

void frmStereoColor::PushButton4_Action() {
  PatternTile::Random random(seed);
  setTile(PatternTile::fractalTile(random));
}

void frmStereoColor::Canvas1_Paint(QPainter& graphics) {
  graphics.fillRect(QRect(0, 0, PatternTile::kSide, PatternTile::kSide), Qt::white);
  if (!tileCanvas.isNull()) graphics.drawImage(0, 0, tileCanvas.image());
  graphics.setPen(QPen(Qt::black, 1));
  graphics.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel past the given width and height, so 71 for a side of 72
  // covers pixels 0 to 71.
  graphics.drawRect(0, 0, PatternTile::kSide - 1, PatternTile::kSide - 1);
}

void frmStereoColor::PushButton1_Action() {
  Window1* palette = Window1::instance();
  Picture handed(PatternTile::kSide, PatternTile::kSide);
  if (!tileCanvas.isNull()) handed.drawPicture(tileCanvas, 0, 0);
  // Stored before accept(), which ends the modal loop: the palette repaints its well from
  // tileCanvas as soon as ShowModal returns.
  palette->tileCanvas = handed;
  accept();
}

// Some window managers draw a close box on every window: closing there ends
// the visit the one way the window has, as OK.
void frmStereoColor::closeEvent(QCloseEvent* event) {
  // Ignored because done() itself hides the window and schedules the deletion.
  event->ignore();
  if (!closed_) PushButton1_Action();
}

void frmStereoColor::done(int result) {
  // Lets the preferences be written and the deletion be scheduled once, even if a second close
  // arrives.
  if (closed_) return;
  closed_ = true;
  Event_Close();
  QDialog::done(result);
  // The object lives on until the event loop deletes it; with the pointer cleared, the next
  // instance() makes a new window.
  if (theWindow == this) theWindow = nullptr;
  deleteLater();
}

void frmStereoColor::Event_Close() {
  if (!Module1::myINI) return;
  PatternTile::Stereo2 values;
  // All six colours are saved, hidden ones too, so raising the number on a later visit brings them
  // back.
  for (int i = 0; i < 6; ++i) values.colours[i] = Rectangle3[i]->FillColor().rgb() & 0xffffffu;
  values.numberRow = PopupMenu1->currentIndex();
  PatternTile::writeStereo2(*Module1::myINI, values);
}
