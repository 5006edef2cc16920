/*
 * Lists the diffuse colours found in a model's text as bars and writes a picked colour back into
 * that text. FindColors fills mColors and the list together, and painting, the caption and
 * replacement all index both by the same row. A pick travels from PushButton1_Action through the
 * colour dialog to ReplaceColor, which splices the packed colour into the text and updates the bar
 * only once ApplyChange has accepted it.
 */
#include "tools3d/frm3DMFColorSwap.h"


#include "app/Module1.h"
#include "model3d/TextureText.h"
#include "platform/widgets/ColorRectangle.h"
#include "tools3d/ChunkLocator.h"
#include "tools3d/ColorList.h"
#include "tools3d/EdgeLocks.h"
#include "tools3d/ListRows.h"

namespace {
frm3DMFColorSwap* theWindow = nullptr;
constexpr int kRowHeight = 20;
}  // namespace

frm3DMFColorSwap* frm3DMFColorSwap::instance() {
  if (!theWindow) theWindow = new frm3DMFColorSwap();
  return theWindow;
}

frm3DMFColorSwap* frm3DMFColorSwap::existing() { return theWindow; }

frm3DMFColorSwap::frm3DMFColorSwap() {
  setObjectName("frm3DMFColorSwap");
  setWindowTitle(baseTitle());
  buildFrame({444, 274}, {282, 8, 154, 214}, {288, 19, 132, 20});
  // The list items carry no text, so the delegate calls back into the window to paint each row
  // from mColors.
  ListBox1->setItemDelegate(new ListRows(
      kRowHeight, [this](QPainter& graphics, int row, const QRect& cell) { ListBox1_CellTextPaint(graphics, row, cell); },
      ListBox1));

  StaticText2 = new Widgets::StaticText(content);
  StaticText2->setObjectName("StaticText2");
  // The layout's 10 pixels cannot hold 11-pixel text: the label grows by
  // three pixels each way around the same centre line.
  StaticText2->setGeometry(282, 225, 154, 16);
  StaticText2->setAlignment(Qt::AlignCenter);
  QFont small = StaticText2->font();
  small.setPixelSize(11);
  StaticText2->setFont(small);
  StaticText2->setText("RGB");
  PushButton1 = new QPushButton("Choose Color", content);
  PushButton1->setObjectName("PushButton1");
  PushButton1->setGeometry(282, 244, 154, 20);
  PushButton1->setFont(small);
  content->locks.lock(StaticText1, Qt::TopEdge | Qt::RightEdge);
  content->locks.lock(StaticText2, Qt::RightEdge | Qt::BottomEdge);
  content->locks.lock(PushButton1, Qt::RightEdge | Qt::BottomEdge);

  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &frm3DMFColorSwap::ListBox1_Change);
  connect(PushButton1, &QPushButton::clicked, this, &frm3DMFColorSwap::PushButton1_Action);
}

frm3DMFColorSwap::~frm3DMFColorSwap() {
  if (theWindow == this) theWindow = nullptr;
}

void frm3DMFColorSwap::Event_Close() {
  // Cleared on closing, so the next instance() builds a new window. The comparison here and in the
  // destructor keeps an old window from wiping the pointer to a newer one.
  if (theWindow == this) theWindow = nullptr;
}

void frm3DMFColorSwap::FindColors() {
  mColors = ColorList::FindColors(ChunkLocator::view(m3DMF));
  // Rows are appended without clearing the list, so row k matches colour k only when the list is
  // empty on entry.
  for (int k = 0; k < mColors.size(); ++k) {
    auto* item = new QListWidgetItem(QString(), ListBox1);
    item->setSizeHint(QSize(ListBox1->width(), kRowHeight));
  }
  if (mColors.isEmpty()) Module1::ShowMessageBox("No colors found.", 0);
}

void frm3DMFColorSwap::ListBox1_CellTextPaint(QPainter& graphics, int row, const QRect& cell) {
  if (row < 0 || row >= mColors.size()) return;
  graphics.fillRect(cell, QColor(mColors[row]));
}

void frm3DMFColorSwap::ListBox1_Change() {
  const int index = ListBox1->currentRow();
  // A row can stay current after it is deselected, hence the separate isSelected test.
  const bool selected = index >= 0 && index < mColors.size() && ListBox1->item(index)->isSelected();
  StaticText2->setText(selected ? ColorList::ChannelCaption(mColors[index]) : QStringLiteral("RGB"));
}

void frm3DMFColorSwap::PushButton1_Action() {
  const int index = ListBox1->currentRow();
  if (index < 0 || index >= mColors.size() || !ListBox1->item(index)->isSelected()) {
    Module1::ShowMessageBox("No color selected.", 0);
    return;
  }
  const QColor start(mColors[index]);
  const std::optional<QColor> chosen = Widgets::askForColour(this, start, "Select New Color", chooseColorHook);
  if (!chosen) return;
  ReplaceColor(index, chosen->rgb());
}

bool frm3DMFColorSwap::ReplaceColor(int row, QRgb colour) {
  if (row < 0 || row >= mColors.size()) return false;
  const QByteArray text = TextureText::PackColor(colour).toLatin1();
  // The row serves directly as the chunk number, so mColors must keep one entry per colour chunk
  // in text order.
  const std::optional<QByteArray> spliced = SwapModel::ReplaceChunk(m3DMF, ChunkLocator::kColorWord, row, text);
  if (!spliced || !ApplyChange(*spliced)) return false;
  // Forces the alpha to opaque: 0x00FF8000 is kept as 0xFFFF8000.
  mColors[row] = 0xff000000u | colour;
  ListBox1->viewport()->update();
  return true;
}
