/*
 * Builds and runs the about window, kept as one shared dialog that is created on first request and
 * hidden, not destroyed, when dismissed. Construction creates the controls and records a rectangle
 * for each in placements_, then centres the window and fills in the version. Those rectangles are
 * all in the dialog's coordinates, even for controls on a tab page; placeControls() converts them,
 * at the end of building and again at each show.
 */
#include "app/AboutBox.h"

#include <QGuiApplication>
#include <algorithm>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>

#include "app/AboutSettings.h"
#include "app/Module1.h"
#include "app/Resources.h"
#include "platform/Desktop.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/StaticText.h"

namespace {
// Set by instance() and cleared by the destructor, so null means that no shared window exists.
AboutBox* theAboutBox = nullptr;
}

AboutBox* AboutBox::instance() {
  if (!theAboutBox) theAboutBox = new AboutBox();
  return theAboutBox;
}

// Unlike instance(), this never creates the window, so the result may be null.
AboutBox* AboutBox::existing() { return theAboutBox; }

AboutBox::~AboutBox() {
  // The test keeps the destruction of some other AboutBox from clearing the pointer to the shared
  // one.
  if (theAboutBox == this) theAboutBox = nullptr;
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setFixedSize(453, 207);
  setWindowTitle(QStringLiteral("About Voxtrope..."));
  setModal(true);
  _CreateControls0();
  // Must come after the controls exist, since it writes the version into StaticText8, and after
  // setFixedSize(), since it centres by width() and height().
  Event_Open();
}

void AboutBox::_CreateControls0() {
  TabPanel1 = new QTabWidget(this);
  auto* aboutPage = new QWidget();
  auto* contactPage = new QWidget();
  TabPanel1->addTab(aboutPage, QStringLiteral("About Voxtrope..."));
  TabPanel1->addTab(contactPage, QStringLiteral("Contact Information"));
  TabPanel1->setCurrentIndex(0);
  // Page -1 marks a child of the dialog itself, whose rectangle is used unconverted; 0 and 1 are
  // tab indexes.
  placements_.append({TabPanel1, -1, QRect(8, 5, 425, 159)});

  QWidget* pages[2] = {aboutPage, contactPage};
  auto label = [&](int page, const QString& text, const QRect& area) {
    auto* control = new Widgets::StaticText(pages[page]);
    control->setText(text);
    placements_.append({control, page, area});
    return control;
  };

  StaticText2 = label(0, QStringLiteral("Programming and Design Concepts:"), QRect(20, 42, 187, 29));
  QFont bold = StaticText2->font();
  bold.setBold(true);
  StaticText2->setFont(bold);
  StaticText2->setWordWrap(true);
  StaticText3 = label(0, AboutSettings::kCredit1, QRect(20, 78, 127, 16));
  StaticText4 = label(0, AboutSettings::kCredit2, QRect(20, 96, 117, 16));
  StaticText7 = label(0, AboutSettings::kLegalNotice, QRect(13, 143, 377, 16));
  StaticText7->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  StaticText8 = label(0, QStringLiteral("version"), QRect(348, 148, 79, 16));
  StaticText8->setAlignment(Qt::AlignRight | Qt::AlignTop);
  QFont small = StaticText8->font();
  small.setPointSize(10);
  StaticText8->setFont(small);

  StaticText9 = label(1, QStringLiteral("E-Mail:"), QRect(20, 43, 60, 16));
  // Has to be the newest placement when its width is adjusted next: a text 200 pixels wide gets
  // 204, a short one keeps 178.
  StaticText10 = label(1, AboutSettings::kEmail, QRect(29, 60, 178, 16));
  // The whole address shows, however wide the system font draws it.
  placements_.last().area.setWidth(
      std::max(178, StaticText10->fontMetrics().horizontalAdvance(AboutSettings::kEmail) + 4));
  StaticText11 = label(1, QStringLiteral("Web Site:"), QRect(20, 93, 60, 16));
  StaticText12 = label(1, AboutSettings::kWebSite, QRect(29, 110, 277, 16));
  QPalette linkColour = StaticText12->palette();
  linkColour.setColor(QPalette::WindowText, QColor(0x18, 0x22, 0xCD));
  StaticText12->setPalette(linkColour);
  QFont underlined = StaticText12->font();
  underlined.setUnderline(true);
  StaticText12->setFont(underlined);

  PushButton1 = new QPushButton(QStringLiteral("OK"), this);
  PushButton1->setDefault(true);
  placements_.append({PushButton1, -1, QRect(190, 176, 60, 20)});

  Canvas1 = new Widgets::Canvas(aboutPage);
  Canvas1->setBackdrop(Resources::aboutLogo());
  placements_.append({Canvas1, 0, QRect(129, 65, 152, 60)});
  Canvas2 = new Widgets::Canvas(aboutPage);
  Canvas2->setBackdrop(Resources::RuvLogo2x1());
  placements_.append({Canvas2, 0, QRect(285, 40, 142, 44)});
  // The logos sit on the tab's own background.
  Canvas1->setAutoFillBackground(false);
  Canvas2->setAutoFillBackground(false);

  StaticText12->installEventFilter(this);
  StaticText12->onMouseDown = [this](int x, int y) { return StaticText12_MouseDown(x, y); };
  StaticText12->onMouseUp = [this](int x, int y) { StaticText12_MouseUp(x, y); };
  connect(PushButton1, &QPushButton::clicked, this, &AboutBox::PushButton1_Action);

  placeControls();
}

void AboutBox::placeControls() {
  // The tab panel was recorded first, so its own geometry is set before the controls on its pages
  // are converted by its position.
  for (const Placement& placement : placements_) {
    QRect area = placement.area;
    if (placement.page >= 0) {
      // A page fills the tab panel's page area; its origin is that area's.
      const QWidget* pageArea = TabPanel1->widget(placement.page)->parentWidget();
      // With the panel at (8, 5) and a page area at, say, (0, 25) inside it, a label recorded at
      // (20, 42) lands at (12, 12) on its page.
      area.translate(-TabPanel1->pos() - (pageArea ? pageArea->pos() : QPoint()));
    }
    placement.control->setGeometry(area);
  }
}

void AboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing can settle the layout of the tab panel and move its page area, so the positions are
  // worked out again.
  placeControls();
}

void AboutBox::Event_Open() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (!screens.isEmpty()) {
    // The screen's origin is added because it need not be (0, 0). On a 1440 by 900 screen at the
    // origin, the window's area starts at (493, 346).
    const QRect screen = screens.first()->geometry();
    // The window's own area (not its frame) is what is centred.
    setGeometry(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2, width(),
                height());
  }

  StaticText8->setText(AboutSettings::kShortVersion);

  const PictureRef ruvLogo = Resources::RuvLogo2x1();
  const PictureRef aboutLogo = Resources::aboutLogo();
  if (ruvLogo) ruvLogo->Transparent = 1;
  if (aboutLogo) aboutLogo->Transparent = 1;
  if (!ruvLogo || !aboutLogo)
    Module1::ShowMessageBox(QStringLiteral("The about window's logos are missing from the program's resources."), 1);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StaticText12 && event->type() == QEvent::Enter) StaticText12_MouseEnter();
  return QDialog::eventFilter(watched, event);
}

void AboutBox::StaticText12_MouseEnter() { StaticText12->setCursor(Qt::PointingHandCursor); }

bool AboutBox::StaticText12_MouseDown(int, int) { return true; }

void AboutBox::StaticText12_MouseUp(int, int) {
  const QUrl page(AboutSettings::kProductPage);
  // The address is captured by copy, so the failure message does not depend on this function's
  // local variable.
  Desktop::open(page, this, [page] {
    Module1::ShowMessageBox(Desktop::cannotOpenMessage(QStringLiteral("the web page"), page), 2);
  });
}

void AboutBox::PushButton1_Action() { hide(); }

// QDialog calls this for the Escape key, which therefore hides the window just as the OK button
// does.
void AboutBox::reject() { PushButton1_Action(); }
