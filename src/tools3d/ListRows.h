#pragma once
// Draws the rows of a swapper's list through the window's paint handler
// (thumbnails, colour bars) instead of text; a selected row gets a frame in
// the highlight colour on top, so it shows over any picture or colour.
#include <QPainter>
#include <QStyledItemDelegate>
#include <functional>

class ListRows : public QStyledItemDelegate {
public:
  using Paint = std::function<void(QPainter& graphics, int row, const QRect& cell)>;
  ListRows(int rowHeight, Paint paint, QObject* parent) : QStyledItemDelegate(parent), height_(rowHeight), paint_(std::move(paint)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    painter->setClipRect(option.rect);
    painter->translate(option.rect.topLeft());
    paint_(*painter, index.row(), QRect(QPoint(0, 0), option.rect.size()));
    painter->restore();
    if (option.state & QStyle::State_Selected) {
      painter->save();
      painter->setPen(QPen(option.palette.highlight().color(), 3));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
      painter->restore();
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), height_};
  }

private:
  int height_;
  Paint paint_;
};
