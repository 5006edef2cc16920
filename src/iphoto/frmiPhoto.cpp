#include "iphoto/frmiPhoto.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <cmath>

#include "app/FileTypes.h"
#include "app/Module1.h"
#include "iphoto/AlbumIndex.h"
#include "palette/Window1.h"
#include "picture/FileDialogs.h"
#include "platform/widgets/Fonts.h"

namespace {

frmiPhoto* theWindow = nullptr;

constexpr int kWidth = 494, kHeight = 376;

// The rows of both lists: a light vertical gradient with a bevelled edge
// (dark bottom and right, light top and left; the light lines win the
// corners). Kept per row height, since every row of a list shares it.
const QImage& rowBackground(QSize size) {
  static QImage cached;
  if (cached.size() == size) return cached;
  cached = QImage(size, QImage::Format_RGB32);
  const int w = size.width(), h = size.height();
  const QColor top(0xFD, 0xFE, 0xFF), bottom(0xE6, 0xE7, 0xE8);
  QPainter painter(&cached);
  for (int y = h; y >= 0; --y) {
    const double share = h > 0 ? double(y) / h : 0.0;
    auto channel = [share](int t, int b) { return int(std::lround(t * (1 - share) + b * share)); };
    painter.setPen(QColor(channel(top.red(), bottom.red()), channel(top.green(), bottom.green()),
                          channel(top.blue(), bottom.blue())));
    painter.drawLine(0, y, w, y);
  }
  painter.setPen(QColor(0x99, 0x99, 0x99));
  painter.drawLine(0, h - 1, w, h - 1);
  painter.drawLine(w - 1, 0, w - 1, h);
  painter.setPen(QColor(0xF0, 0xF0, 0xF0));
  painter.drawLine(0, 0, w, 0);
  painter.drawLine(0, 0, 0, h);
  return cached;
}

// Paints the rows of both lists; the picture list's rows show their
// thumbnail once it is made, a blank square while it is being made, and the
// picture's path (and why) when it cannot be made.
class RowPainter : public QStyledItemDelegate {
public:
  RowPainter(frmiPhoto* window, bool pictures) : QStyledItemDelegate(window), window_(window), pictures_(pictures) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->drawImage(option.rect.topLeft(), rowBackground(option.rect.size()));
    if (pictures_) {
      const int row = index.row();
      if (row >= 0 && row < window_->pictureRows.size()) {
        const ImageClass& picture = window_->iPhoto.Pictures[window_->pictureRows[row]];
        const ThumbnailCache::Entry& entry = window_->myThumbP.at(row, picture.ImagePath);
        const QPoint corner = option.rect.topLeft() + QPoint(0, 3);
        if (entry.state != ThumbnailCache::State::Failed && (option.state & QStyle::State_Selected))
          painter->fillRect(option.rect, option.palette.highlight());
        if (entry.state == ThumbnailCache::State::Made) {
          painter->drawImage(corner, entry.thumbnail.image());
          return;
        }
        if (entry.state == ThumbnailCache::State::Pending) {
          painter->fillRect(QRect(corner, QSize(Thumbnails::kSide, Thumbnails::kSide)), QColor(0xEE, 0xEE, 0xEE));
          return;
        }
      }
    }
    QStyledItemDelegate::paint(painter, option, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), pictures_ ? 136 : 20);
  }

private:
  frmiPhoto* window_;
  bool pictures_;
};

// The selected row (the lists select one row at most), -1 when none is.
int selectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

}  // namespace

// What one load shares between its worker and the window that started it.
struct frmiPhoto::Load {
  iPhotoClass model;
  QString error;
  std::atomic<bool> stop{false};
  std::atomic<int> percent{0};
};

frmiPhoto* frmiPhoto::instance() {
  if (!theWindow) theWindow = new frmiPhoto();
  return theWindow;
}

frmiPhoto* frmiPhoto::existing() { return theWindow; }

frmiPhoto::frmiPhoto() : QDialog(Window1::existing()) {
  setObjectName("frmiPhoto");
  setWindowTitle("iPhoto Import");
  setModal(true);
  resize(kWidth, kHeight);
  setMinimumSize(kWidth, 240);
  setMaximumSize(kWidth, 32000);
  createControls();
  Event_Open();
}

frmiPhoto::~frmiPhoto() {
  stopLoading();
  if (theWindow == this) theWindow = nullptr;
}

void frmiPhoto::createControls() {
  const QFont small = Widgets::systemFont(11);
  GroupBox1 = new QGroupBox("Photo Albums", this);
  GroupBox1->setGeometry(20, 14, 252, 316);
  GroupBox1->setFont(small);
  GroupBox1->setEnabled(false);
  ListBox1 = new QListWidget(GroupBox1);
  ListBox1->setGeometry(36 - 20, 41 - 14, 221, 276);
  ListBox1->setFont(Widgets::systemFont(0));
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new RowPainter(this, false));

  GroupBox2 = new QGroupBox("Pictures", this);
  GroupBox2->setGeometry(284, 14, 190, 316);
  GroupBox2->setFont(small);
  GroupBox2->setEnabled(false);
  ListBox2 = new QListWidget(GroupBox2);
  ListBox2->setGeometry(300 - 284, 43 - 14, 156, 276);
  ListBox2->setFont(Widgets::systemFont(0));
  ListBox2->setUniformItemSizes(true);
  ListBox2->setTextElideMode(Qt::ElideMiddle);
  ListBox2->setWordWrap(true);
  ListBox2->setItemDelegate(new RowPainter(this, true));
  ListBox2->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

  PushButton1 = new QPushButton("Cancel", this);
  PushButton1->setGeometry(20, 342, 80, 20);
  PushButton1->setFont(small);
  PushButton2 = new QPushButton("Open", this);
  PushButton2->setGeometry(394, 342, 80, 20);
  PushButton2->setFont(small);
  PushButton2->setEnabled(false);
  PushButton2->setDefault(true);
  ProgressBar1 = new Widgets::ProgressBar(this);
  ProgressBar1->setGeometry(112, 342, 270, 20);
  ProgressBar1->setMaximum(100);
  ProgressBar1->setValue(0);

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(1);
  progressPoll_ = new QTimer(this);
  progressPoll_->setInterval(50);

  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1_Change(); });
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] { ListBox2_Change(); });
  connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] {
    if (PushButton2->isEnabled()) PushButton2_Action();
  });
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Action(); });
  connect(progressPoll_, &QTimer::timeout, this, [this] {
    if (load_) ProgressBar1->setValue(load_->percent.load());
  });
}

void frmiPhoto::Event_Open() { Timer1->start(); }

void frmiPhoto::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The groups and lists keep their top and their distance from the bottom;
  // the buttons and the bar keep their distance from the bottom.
  const int grow = height() - kHeight;
  GroupBox1->resize(252, 316 + grow);
  GroupBox2->resize(190, 316 + grow);
  ListBox1->resize(221, 276 + grow);
  ListBox2->resize(156, 276 + grow);
  for (QWidget* bottom : {static_cast<QWidget*>(PushButton1), static_cast<QWidget*>(PushButton2),
                          static_cast<QWidget*>(ProgressBar1)})
    bottom->move(bottom->x(), 342 + grow);
}

void frmiPhoto::MsgBox(const QString& text) {
  if (msgBoxHook) {
    msgBoxHook(text);
    return;
  }
  QMessageBox::information(this, windowTitle(), text);
}

void frmiPhoto::Timer1_Action() {
  const QString usual = indexPath.isEmpty() ? AlbumIndex::defaultIndexPath() : indexPath;
  ProgressBar1->setValue(5);
  ProgressBar1->Refresh();
  if (!usual.isEmpty() && QFileInfo::exists(usual)) {
    startLoading(usual, true);
    return;
  }
  Module1::ShowMessageBox(
      "Unable to automatically find iPhoto library, please locate the file named AlbumData.xml manually. It "
      "should be located in your iPhoto Library folder.",
      3);
  if (closed_) return;
  const QString chosen =
      DocumentDialogs::askForFileToOpen(this, QString(), "XML (*" + FileTypes::XML().extension + ")", chooseIndexFile);
  if (closed_) return;
  if (chosen.isEmpty()) {
    Module1::ShowMessageBox("Unable to open iPhoto library", 2);
    return;
  }
  startLoading(chosen, false);
}

void frmiPhoto::startLoading(const QString& path, bool automatic) {
  stopLoading();
  const auto load = std::make_shared<Load>();
  load_ = load;
  if (automatic) load->percent = 100;
  // The global pool, which the application waits for when it quits; the
  // window never waits: a load it no longer wants stops within a block of
  // the index and its result is dropped.
  const QPointer<frmiPhoto> window(this);
  QThreadPool::globalInstance()->start([load, path, window] {
    AlbumIndex::Options options;
    options.stop = &load->stop;
    options.progress = [counter = &load->percent](int percent) {
      counter->store(percent);
      if (loaderProgressHook) loaderProgressHook(percent);
    };
    load->error = AlbumIndex::load(path, load->model, options);
    // A stopped load's model is freed here, off the interface thread.
    if (load->stop) {
      load->model = iPhotoClass();
      return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [load, window] {
          if (window && window->load_ == load) window->loadFinished();
        },
        Qt::QueuedConnection);
  });
  ProgressBar1->setValue(0);
  progressPoll_->start();
}

void frmiPhoto::stopLoading() {
  if (!load_) return;
  load_->stop = true;
  load_.reset();
  progressPoll_->stop();
}

void frmiPhoto::loadFinished() {
  progressPoll_->stop();
  iPhoto = std::move(load_->model);
  const QString error = load_->error;
  load_.reset();

  QStringList names;
  names.reserve(iPhoto.Albums.size());
  for (const AlbumClass& album : iPhoto.Albums) names << album.Name;
  ListBox1->addItems(names);
  // What was read before an error stays and can be browsed.
  if (!error.isEmpty())
    MsgBox("Error Opening iPhoto Library. - " + error);
  else
    ProgressBar1->hide();
  GroupBox1->setEnabled(true);
  GroupBox2->setEnabled(true);
}

void frmiPhoto::ListBox1_Change() {
  myThumbP.clear();
  pictureRows.clear();
  ListBox2->clear();
  PushButton2->setEnabled(false);
  const int album = selectedRow(ListBox1);
  if (album < 0 || album >= iPhoto.Albums.size()) return;
  pictureRows = iPhoto.picturesOf(album);
  QStringList paths;
  paths.reserve(pictureRows.size());
  for (int picture : pictureRows) {
    paths << iPhoto.Pictures[picture].ImagePath;
    myThumbP.append();
  }
  ListBox2->addItems(paths);
}

void frmiPhoto::ListBox2_Change() {
  const int row = selectedRow(ListBox2);
  if (row < 0 || row >= pictureRows.size()) {
    PushButton2->setEnabled(false);
    return;
  }
  // A picture opens once its thumbnail is made (thumbnailReady comes back
  // here); one whose thumbnail cannot be made cannot be opened either, and
  // its row shows why.
  const ThumbnailCache::Entry& entry = myThumbP.at(row, iPhoto.Pictures[pictureRows[row]].ImagePath);
  if (entry.state == ThumbnailCache::State::Failed)
    ListBox2->item(row)->setText(iPhoto.Pictures[pictureRows[row]].ImagePath + "\n" + entry.why);
  PushButton2->setEnabled(entry.state == ThumbnailCache::State::Made);
}

void frmiPhoto::thumbnailReady(int row) {
  if (QListWidgetItem* item = ListBox2->item(row)) ListBox2->viewport()->update(ListBox2->visualItemRect(item));
  // The Open button follows the chosen row's thumbnail, which may come
  // after the row was chosen.
  if (row == selectedRow(ListBox2)) ListBox2_Change();
}

void frmiPhoto::PushButton1_Action() { reject(); }

void frmiPhoto::PushButton2_Action() {
  const int row = selectedRow(ListBox2);
  if (row < 0 || row >= pictureRows.size()) return;
  const QString path = iPhoto.Pictures[pictureRows[row]].ImagePath;
  if (!Thumbnails::checkPath(path).isEmpty()) {
    Module1::ShowMessageBox("Error importing from iPhoto.", 2);
    return;
  }
  // The picture decodes on File > Open's worker (a large one takes about a
  // second), so the window goes at once, and File > Open's rule decides
  // whether the result still becomes the document: the latest open of
  // either kind wins. A picture that will not open is reported from there
  // and leaves the document as it was.
  hide();
  Window1* palette = Window1::instance();
  palette->activateWindow();
  palette->OpenThisDoc(path);
  accept();
}

void frmiPhoto::ShowModal() {
  if (modalHook) {
    modalHook(this);
    if (!closed_) reject();
    return;
  }
  exec();
}

void frmiPhoto::done(int result) {
  if (closed_) return;
  closed_ = true;
  stopLoading();
  Timer1->stop();
  QDialog::done(result);
  if (theWindow == this) theWindow = nullptr;
  deleteLater();
}
