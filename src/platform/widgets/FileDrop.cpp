#include "platform/widgets/FileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include "platform/PictureFiles.h"

namespace Widgets {

namespace {

QString firstPictureFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && PictureFiles::hasPictureExtension(url.toLocalFile())) return url.toLocalFile();
  return {};
}

class PictureDropFilter : public QObject {
public:
  PictureDropFilter(QObject* parent, std::function<void(const QString&)> onDrop)
      : QObject(parent), onDrop_(std::move(onDrop)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (firstPictureFile(drag->mimeData()).isEmpty()) {
          drag->ignore();
        } else {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = firstPictureFile(drop->mimeData());
        if (path.isEmpty()) return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        onDrop_(path);
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

private:
  std::function<void(const QString&)> onDrop_;
};

}  // namespace

void acceptPictureDrops(QWidget* target, std::function<void(const QString& path)> onDrop) {
  target->setAcceptDrops(true);
  target->installEventFilter(new PictureDropFilter(target, std::move(onDrop)));
}

}  // namespace Widgets
