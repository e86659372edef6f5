// The teacher's guide from its Markdown pages (doc/guide/*.md) to HTML and
// PDF, through Qt's own Markdown reader, so the HTML the teacher's window
// shows and the HTML installed beside the program are the same files.
//
//   teacher_guide --html DIR [--pdf FILE] PAGE.md...   write DIR/PAGE.html (and the PDF)
//   teacher_guide --check PAGE.md...                    only check the links
//
// Beyond Markdown the pages use one mark: "{#name}" at the end of a heading,
// a paragraph or a list item names that place, so that "page.md#name" leads
// there (from another page, from the window's F1 and from the check's
// messages). A link to "page.md" becomes "page.html". Pictures are given
// the width they are shown at (at most kPictureWidth pixels), from the file.
// Every link to a page or a place of the guide, and every picture, must
// exist: what does not is listed and the status is 1.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QMessageLogContext>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QColor>

#include <cstdio>
#include <memory>

namespace {

// Pictures wider than this are shown scaled down: in the window and a browser
// (written so, smoothly), and in the PDF, whose text is narrower.
constexpr int kPictureWidth = 760;
constexpr int kPrintedPictureWidth = 600;
const QString kGuideTitle = QStringLiteral("Руководство учителя");

struct TPage {
    QString Name; // "window" for window.md
    QString Title;
    std::unique_ptr<QTextDocument> Document;
    QSet<QString> Anchors;
    QStringList Links;    // as written, .md already turned into .html
    QStringList Pictures; // file names relative to the pages' folder
};

void Say(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

// "{#name}" at a block's end: removed, and the block's text becomes the
// anchor of that name.
void MarkAnchors(TPage &page)
{
    static const QRegularExpression mark(QStringLiteral("\\s*\\{#([a-z0-9-]+)\\}\\s*$"));
    for (QTextBlock block = page.Document->begin(); block.isValid(); block = block.next()) {
        const QRegularExpressionMatch found = mark.match(block.text());
        if (!found.hasMatch())
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + found.capturedStart());
        cursor.setPosition(block.position() + found.capturedEnd(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorNames({found.captured(1)});
        cursor.mergeCharFormat(anchor);
        if (page.Anchors.contains(found.captured(1)))
            Say(QStringLiteral("%1.md: the place {#%2} is named twice").arg(page.Name, found.captured(1)));
        page.Anchors.insert(found.captured(1));
    }
}

struct TFound {
    QStringList Links;    // as written, .md already turned into .html
    QStringList Pictures; // file names relative to the pages' folder
};

// Tables as wide as the text, with room in their cells.
void WidenTables(QTextFrame *frame)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            QTextTableFormat format = table->format();
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setCellPadding(4);
            format.setCellSpacing(0);
            format.setBorderCollapse(true);
            format.setBorderBrush(QColor(0xa0, 0xa0, 0xa0));
            table->setFormat(format);
        }
        WidenTables(child);
    }
}

// Links to pages: .md → .html. Pictures: their shown size, at most `widest`.
TFound MarkLinksAndPictures(QTextDocument &document, const QDir &folder, int widest)
{
    TFound found;
    WidenTables(document.rootFrame());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            if (format.isImageFormat()) {
                QTextImageFormat image = format.toImageFormat();
                found.Pictures << image.name();
                const QImage picture(folder.filePath(image.name()));
                const QSize size = picture.size();
                if (!picture.isNull()) {
                    // Given to the document: the PDF draws it from there.
                    document.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
                    const int width = qMin(size.width(), widest);
                    image.setWidth(width);
                    image.setHeight(qRound(double(size.height()) * width / size.width()));
                    cursor.setCharFormat(image);
                }
            } else if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                QString href = format.anchorHref();
                static const QRegularExpression md(QStringLiteral("^([a-z0-9-]+)\\.md(#|$)"));
                href.replace(md, QStringLiteral("\\1.html\\2"));
                if (href != format.anchorHref()) {
                    format.setAnchorHref(href);
                    cursor.setCharFormat(format);
                }
                found.Links << href;
            }
        }
    }
    return found;
}

bool CheckLinks(const QMap<QString, std::shared_ptr<TPage>> &pages, const QDir &folder)
{
    bool good = true;
    static const QRegularExpression local(QStringLiteral("^([a-z0-9-]+)\\.html(?:#(.*))?$|^#(.*)$"));
    for (const auto &page : pages) {
        for (const QString &link : page->Links) {
            if (link.contains(QStringLiteral("://")) || link.startsWith(QStringLiteral("mailto:")))
                continue;
            const QRegularExpressionMatch found = local.match(link);
            QString target = page->Name;
            QString anchor;
            if (!found.hasMatch()) {
                Say(QStringLiteral("%1.md: the link \"%2\" is neither a page of the guide nor a place on one")
                        .arg(page->Name, link));
                good = false;
                continue;
            }
            if (!found.captured(1).isEmpty()) {
                target = found.captured(1);
                anchor = found.captured(2);
            } else {
                anchor = found.captured(3);
            }
            if (!pages.contains(target)) {
                Say(QStringLiteral("%1.md: the link \"%2\" leads to a page the guide does not have")
                        .arg(page->Name, link));
                good = false;
            } else if (!anchor.isEmpty() && !pages[target]->Anchors.contains(anchor)) {
                Say(QStringLiteral("%1.md: the link \"%2\" leads to a place %3.md does not name ({#%4})")
                        .arg(page->Name, link, target, anchor));
                good = false;
            }
        }
        for (const QString &picture : page->Pictures) {
            if (!QImageReader(folder.filePath(picture)).canRead()) {
                Say(QStringLiteral("%1.md: the picture \"%2\" is not there").arg(page->Name, picture));
                good = false;
            }
        }
    }
    return good;
}

QFont GuideFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(11);
    return font;
}

std::shared_ptr<TPage> ReadPage(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        Say(QStringLiteral("%1: cannot read it").arg(file));
        return {};
    }
    auto page = std::make_shared<TPage>();
    page->Name = QFileInfo(file).completeBaseName();
    page->Document = std::make_unique<QTextDocument>();
    page->Document->setDefaultFont(GuideFont());
    page->Document->setMarkdown(QString::fromUtf8(in.readAll()), QTextDocument::MarkdownDialectGitHub);
    MarkAnchors(*page);
    TFound found = MarkLinksAndPictures(*page->Document, QFileInfo(file).dir(), kPictureWidth);
    page->Links = found.Links;
    page->Pictures = found.Pictures;
    for (QTextBlock block = page->Document->begin(); block.isValid() && page->Title.isEmpty(); block = block.next())
        if (block.blockFormat().headingLevel() == 1)
            page->Title = block.text();
    page->Document->setMetaInformation(QTextDocument::DocumentTitle,
                                       page->Title == kGuideTitle ? kGuideTitle
                                                                  : kGuideTitle + QStringLiteral(" — ") + page->Title);
    return page;
}

// The page's pictures beside it, at the size shown.
bool WritePictures(const TPage &page, const QDir &folder, const QDir &out)
{
    for (const QString &name : page.Pictures) {
        QImage image(folder.filePath(name));
        if (image.isNull())
            return false;
        if (image.width() > kPictureWidth)
            image = image.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
        QDir().mkpath(QFileInfo(out.filePath(name)).absolutePath());
        if (!image.save(out.filePath(name))) {
            Say(QStringLiteral("%1: cannot write it").arg(out.filePath(name)));
            return false;
        }
    }
    return true;
}

bool WriteHtml(const TPage &page, const QDir &out)
{
    QFile file(out.filePath(page.Name + QStringLiteral(".html")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Say(QStringLiteral("%1: cannot write it").arg(file.fileName()));
        return false;
    }
    file.write(page.Document->toHtml().toUtf8());
    return file.flush();
}

// The whole guide for printing: the pages one after another, each from a new
// sheet, with the pictures read from the pages' folder.
bool WritePdf(const QStringList &files, const QString &pdf)
{
    QString markdown;
    for (const QString &name : files) {
        QFile in(name);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        markdown += QString::fromUtf8(in.readAll()) + QStringLiteral("\n\n");
    }
    static const QRegularExpression mark(QStringLiteral("[ \\t]*\\{#[a-z0-9-]+\\}"));
    markdown.remove(mark);
    QTextDocument document;
    document.setDefaultFont(GuideFont());
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(files.first()).absolutePath() + QLatin1Char('/')));
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    document.setMetaInformation(QTextDocument::DocumentTitle, kGuideTitle);
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (!first) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        }
        first = false;
    }
    // Pictures at most the text's width.
    MarkLinksAndPictures(document, QFileInfo(files.first()).dir(), kPrintedPictureWidth);
    QPdfWriter writer(pdf);
    writer.setTitle(kGuideTitle);
    writer.setCreator(QStringLiteral("arithquiz"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 15, 18, 15),
                                     QPageLayout::Millimeter));
    writer.setResolution(96);
    document.print(&writer);
    return QFileInfo(pdf).size() > 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the build machine (no runtime folder, ...) are not the guide's.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            Say(message);
    });
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString html, pdf;
    bool checkOnly = false;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString option = args.takeFirst();
        if (option == u"--check")
            checkOnly = true;
        else if (option == u"--html" && !args.isEmpty())
            html = args.takeFirst();
        else if (option == u"--pdf" && !args.isEmpty())
            pdf = args.takeFirst();
        else
            args.clear();
    }
    if (args.isEmpty() || (!checkOnly && html.isEmpty())) {
        Say(QStringLiteral("usage: teacher_guide --html DIR [--pdf FILE] PAGE.md... | --check PAGE.md..."));
        return 2;
    }
    QMap<QString, std::shared_ptr<TPage>> pages;
    for (const QString &file : args) {
        std::shared_ptr<TPage> page = ReadPage(file);
        if (!page)
            return 1;
        pages.insert(page->Name, page);
    }
    const QDir folder = QFileInfo(args.first()).dir();
    const bool linksGood = CheckLinks(pages, folder);
    if (checkOnly)
        return linksGood ? 0 : 1;
    QDir().mkpath(html);
    for (const auto &page : pages)
        if (!WriteHtml(*page, QDir(html)) || !WritePictures(*page, folder, QDir(html)))
            return 1;
    if (!pdf.isEmpty() && !WritePdf(args, pdf)) {
        Say(QStringLiteral("%1: cannot write it").arg(pdf));
        return 1;
    }
    return 0;
}
