#pragma once
// AboutBox: the about window: name, credits, version and logos on one tab,
// contact information on the other. Made once, on first use; OK (or Return,
// Enter, Escape) only hides it, so it comes back where the user left it.

#include <QDialog>
#include <QVector>

class QPushButton;
class QTabWidget;
namespace Widgets {
class Canvas;
class StaticText;
}  // namespace Widgets

class AboutBox : public QDialog {
  Q_OBJECT
public:
  static AboutBox* instance();
  static AboutBox* existing();
  ~AboutBox() override;

  QTabWidget* TabPanel1 = nullptr;
  Widgets::StaticText* StaticText2 = nullptr;
  Widgets::StaticText* StaticText3 = nullptr;
  Widgets::StaticText* StaticText4 = nullptr;
  Widgets::StaticText* StaticText7 = nullptr;
  Widgets::StaticText* StaticText8 = nullptr;
  Widgets::StaticText* StaticText9 = nullptr;
  Widgets::StaticText* StaticText10 = nullptr;
  Widgets::StaticText* StaticText11 = nullptr;
  Widgets::StaticText* StaticText12 = nullptr;
  QPushButton* PushButton1 = nullptr;
  Widgets::Canvas* Canvas1 = nullptr;
  Widgets::Canvas* Canvas2 = nullptr;

  void Event_Open();
  void StaticText12_MouseEnter();
  bool StaticText12_MouseDown(int x, int y);
  void StaticText12_MouseUp(int x, int y);
  void PushButton1_Action();

  // Escape hides the window like OK.
  void reject() override;

protected:
  explicit AboutBox(QWidget* parent = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void _CreateControls0();
  void placeControls();

  // Where each control sits, in window coordinates (controls on a tab page
  // are children of the page and are moved there once the pages are laid
  // out).
  struct Placement {
    QWidget* control;
    int page;  // -1: on the window itself
    QRect area;
  };
  QVector<Placement> placements_;
};
