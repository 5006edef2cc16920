#include "platform/widgets/LittleArrows.h"

#include <QToolButton>

namespace Widgets {

LittleArrows::LittleArrows(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* arrow : {up_, down_}) {
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setAutoRaise(false);
  }
  connect(up_, &QToolButton::clicked, this, &LittleArrows::Up);
  connect(down_, &QToolButton::clicked, this, &LittleArrows::Down);
}

void LittleArrows::resizeEvent(QResizeEvent*) {
  const int upper = height() / 2;
  up_->setGeometry(0, 0, width(), upper);
  down_->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace Widgets
