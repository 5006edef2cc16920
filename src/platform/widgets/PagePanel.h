#pragma once
// PagePanel: shows one of its pages (numbered from 0) at a time, with no
// tabs of its own; code chooses the page through setValue.
#include <QStackedWidget>

namespace Widgets {

class PagePanel : public QStackedWidget {
  Q_OBJECT
public:
  PagePanel(int pageCount, QWidget* parent = nullptr);

  int PanelCount() const { return count(); }
  // The page whose controls lie on it.
  QWidget* page(int index) const { return widget(index); }
  int Value() const { return currentIndex(); }
  void setValue(int index) { setCurrentIndex(index); }
};

}  // namespace Widgets
