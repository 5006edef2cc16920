// make_help_pdf: prints the HTML help pages into one PDF.
//
//   make_help_pdf <HTMLHelp folder> <output pdf>
//
// The index page comes first, then every page it links to, in the order of
// its links, each on a new sheet. Links between pages become links inside
// the PDF; the pages' own navigation lines are left out. Run by the build
// (with QT_QPA_PLATFORM=offscreen), so help.pdf always matches the pages.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

namespace {

QString readPage(const QDir& folder, const QString& name) {
  QFile file(folder.filePath(name));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
    std::exit(1);
  }
  return QString::fromUtf8(file.readAll());
}

QString anchorOf(const QString& page) { return QString(page).remove(QStringLiteral(".htm")); }

// The part of a page between <body> and </body>, made ready for the book:
// without navigation lines, with links to other pages turned into links
// to their place in the book.
QString bodyOf(const QString& page) {
  const qsizetype start = page.indexOf(QStringLiteral("<body>"));
  const qsizetype end = page.lastIndexOf(QStringLiteral("</body>"));
  QString body = start >= 0 && end > start ? page.mid(start + 6, end - start - 6) : page;
  body.remove(QRegularExpression(QStringLiteral("<p class=\"nav\">.*?</p>"), QRegularExpression::DotMatchesEverythingOption));
  body.replace(QRegularExpression(QStringLiteral("href=\"([a-z0-9_]+)\\.htm\"")), QStringLiteral("href=\"#\\1\""));
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_help_pdf <HTMLHelp folder> <output pdf>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  const QString index = readPage(folder, QStringLiteral("index.htm"));

  QStringList pages;
  const QRegularExpression link(QStringLiteral("href=\"([a-z0-9_]+\\.htm)\""));
  for (auto match = link.globalMatch(index); match.hasNext();) {
    const QString page = match.next().captured(1);
    if (!pages.contains(page) && page != QStringLiteral("index.htm")) pages << page;
  }

  // The style sheet of the index serves the whole book.
  const QRegularExpression style(QStringLiteral("<style[^>]*>(.*?)</style>"), QRegularExpression::DotMatchesEverythingOption);
  QString book = QStringLiteral("<html><head><style type=\"text/css\">") + style.match(index).captured(1) +
                 QStringLiteral("</style></head><body><a name=\"index\"></a>") + bodyOf(index);
  for (const QString& page : pages) {
    book += QStringLiteral("<div style=\"page-break-before: always\"><a name=\"%1\"></a>").arg(anchorOf(page)) +
            bodyOf(readPage(folder, page)) + QStringLiteral("</div>");
  }
  book += QStringLiteral("</body></html>");

  QTextDocument document;
  document.setBaseUrl(QUrl::fromLocalFile(folder.absolutePath() + QLatin1Char('/')));
  // A document without a viewer loads no files itself: hand it the pictures.
  const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
  for (auto match = image.globalMatch(book); match.hasNext();) {
    const QString source = match.next().captured(1);
    QImage picture(folder.filePath(source));
    if (picture.isNull()) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(folder.filePath(source)));
      return 1;
    }
    document.addResource(QTextDocument::ImageResource, QUrl(source), picture);
    document.addResource(QTextDocument::ImageResource, document.baseUrl().resolved(QUrl(source)), picture);
  }
  document.setHtml(book);

  QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
  writer.setTitle(QStringLiteral("Voxtrope Help"));
  writer.setCreator(QStringLiteral("Voxtrope"));
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
  writer.setResolution(300);
  document.print(&writer);
  return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
