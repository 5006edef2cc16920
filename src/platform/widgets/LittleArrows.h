#pragma once
// LittleArrows: an up and a down arrow stacked in one narrow control; each
// click emits Up or Down once (holding the mouse does not repeat).
#include <QWidget>

class QToolButton;

namespace Widgets {

class LittleArrows : public QWidget {
  Q_OBJECT
public:
  explicit LittleArrows(QWidget* parent = nullptr);

  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

signals:
  void Up();
  void Down();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace Widgets
