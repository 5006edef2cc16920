#pragma once
// Keeps controls at their distance from the window edges they are locked
// to when the window is resized; a control locked to two opposite edges
// stretches, one locked to neither edge of a direction stays put.
#include <QRect>
#include <QWidget>
#include <vector>

class EdgeLocks {
public:
  // The container's size the controls were laid out for.
  void setBaseSize(const QSize& size) { base_ = size; }
  void lock(QWidget* control, Qt::Edges edges) { controls_.push_back({control, control->geometry(), edges}); }

  void apply(const QSize& size) const {
    const int dw = size.width() - base_.width(), dh = size.height() - base_.height();
    for (const Entry& entry : controls_) {
      QRect box = entry.box;
      const bool left = entry.edges & Qt::LeftEdge, right = entry.edges & Qt::RightEdge;
      const bool top = entry.edges & Qt::TopEdge, bottom = entry.edges & Qt::BottomEdge;
      if (right && left) box.setWidth(std::max(1, box.width() + dw));
      else if (right) box.translate(dw, 0);
      if (bottom && top) box.setHeight(std::max(1, box.height() + dh));
      else if (bottom) box.translate(0, dh);
      entry.control->setGeometry(box);
    }
  }

private:
  struct Entry {
    QWidget* control;
    QRect box;
    Qt::Edges edges;
  };
  QSize base_;
  std::vector<Entry> controls_;
};

// A container whose controls follow its size by their locks.
class LockedArea : public QWidget {
public:
  explicit LockedArea(QWidget* parent = nullptr) : QWidget(parent) {}
  EdgeLocks locks;

protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    locks.apply(size());
  }
};
