// tavozz-makemanual: the user manual from its Markdown text to PDF.
//
//   tavozz-makemanual MANUAL.md OUT.pdf
//
// The text is read in UTF-8 through Qt's own Markdown reader (GitHub dialect:
// tables, lists, code), pictures are taken relative to the text's folder and
// narrowed to the page width, every chapter (level-one heading) after the first
// starts a new page, and the pages are written by QPdfWriter on A4 with page
// numbers. A picture that is missing stops the build.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QColor>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>

namespace {

// Width of the text on an A4 page with the print margins of 2 cm, in the
// document's pixels (1/96 inch).
constexpr double kTextWidth = (21.0 - 4.0) / 2.54 * 96.0;

int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("Použití: tavozz-makemanual PŘÍRUČKA.md VÝSTUP.pdf"));
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Text příručky %1 nelze číst: %2").arg(args[1], in.errorString()));
    const QString text = QString::fromUtf8(in.readAll());
    const QFileInfo source(args[1]);

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setBaseUrl(QUrl::fromLocalFile(source.absolutePath() + QLatin1Char('/')));
    doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);

    // chapters on new pages
    bool firstChapter = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        QTextBlockFormat f = block.blockFormat();
        f.setPageBreakPolicy(firstChapter ? QTextFormat::PageBreak_Auto : QTextFormat::PageBreak_AlwaysBefore);
        f.setBottomMargin(10);
        QTextCursor(block).setBlockFormat(f);
        firstChapter = false;
    }
    // code on a grey ground; a picture alone in its paragraph centred, with the
    // paragraph after it (its caption)
    bool afterPicture = false;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat f = block.blockFormat();
        const bool picture = block.length() == 2 && block.begin().fragment().charFormat().isImageFormat();
        if (f.nonBreakableLines() || f.hasProperty(QTextFormat::BlockCodeFence)) {
            f.setBackground(QColor(0xf2, 0xf2, 0xf2));
            f.setLeftMargin(6);
            QTextCursor(block).setBlockFormat(f);
        } else if (picture || afterPicture) {
            f.setAlignment(Qt::AlignHCenter);
            f.setTopMargin(picture ? 6 : 0);
            f.setBottomMargin(picture ? 2 : 8);
            QTextCursor(block).setBlockFormat(f);
        } else if (f.headingLevel() == 2) {
            f.setTopMargin(14);
            QTextCursor(block).setBlockFormat(f);
        }
        afterPicture = picture;
    }
    // tables across the text width, with thin rules and some air in the cells
    QList<QTextFrame *> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeFirst();
        frames.append(frame->childFrames());
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            QTextTableFormat f = table->format();
            f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            f.setCellPadding(3);
            f.setCellSpacing(0);
            f.setBorder(1);
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setBorderBrush(QColor(0x80, 0x80, 0x80));
            f.setBorderCollapse(true);
            f.setHeaderRowCount(1);
            table->setFormat(f);
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCellFormat cf = table->cellAt(0, c).format().toTableCellFormat();
                cf.setBackground(QColor(0xe4, 0xea, 0xf2));
                table->cellAt(0, c).setFormat(cf);
            }
        }
    }
    // pictures read from the text's folder, at most as wide as the text
    struct Picture
    {
        int position, length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                pictures.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    for (Picture &p : pictures) {
        const QString name = p.format.name();
        const QString file = QFileInfo(name).isAbsolute() ? name : source.absoluteDir().filePath(name);
        const QImage picture(file);
        if (picture.isNull())
            return fail(QStringLiteral("Obrázek příručky %1 chybí nebo jej nelze číst.").arg(file));
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        // screenshots at 70 % of their screen size, so that a dialog and a main
        // window narrowed to the page keep a similar scale
        const double width = qMin<double>(picture.width() * 0.7, kTextWidth);
        p.format.setWidth(width);
        p.format.setHeight(width * picture.height() / picture.width());
        QTextCursor c(&doc);
        c.setPosition(p.position);
        c.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }

    QPdfWriter writer(args[2]);
    writer.setTitle(QStringLiteral("TAVO ZZ – příručka uživatele"));
    writer.setCreator(QStringLiteral("TAVO ZZ"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    doc.print(&writer);
    if (!QFileInfo(args[2]).isFile() || QFileInfo(args[2]).size() == 0)
        return fail(QStringLiteral("Příručku %1 nelze zapsat.").arg(args[2]));
    return 0;
}
