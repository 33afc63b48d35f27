/*
 * Chooses a card picture in three steps: the row's own bytes, else a named image from a picture
 * library loaded at most once, else the plain text "Bez obrázku". chooseOwnPicture reads a file,
 * checks that Qt can decode it and stores the raw bytes in the dataset's Pict field. CardPicture
 * only shows images and emits signals from its context menu; whoever listens does the change or
 * reset. Without TZ_HAVE_PICTURELIB the library counts as absent and every standard picture is
 * null.
 */
#include "pictures.h"
#include "prompts.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>

#ifdef TZ_HAVE_PICTURELIB
#include "picturelib.h"
#endif

namespace tz::gui {

QString missingLibraryText()
{
    return QStringLiteral("Nenalezena knihovna Tzz.dll");
}

#ifdef TZ_HAVE_PICTURELIB
static tz::PictureLibrary &library()
{
    static tz::PictureLibrary lib;
    // The static flag makes load run on the first call only. A failed load is not retried, so
    // isLoaded stays false for the rest of the run.
    static bool tried = false;
    if (!tried) {
        tried = true;
        lib.load(tz::PictureLibrary::defaultPath());
    }
    return lib;
}

bool pictureLibraryAvailable()
{
    return library().isLoaded();
}

QImage standardPicture(const QString &name)
{
    return library().isLoaded() ? library().image(name) : QImage();
}
#else
bool pictureLibraryAvailable()
{
    return false;
}

QImage standardPicture(const QString &)
{
    return {};
}
#endif

bool chooseOwnPicture(QWidget *parent, tz::db::Dataset &ds, const QString &file)
{
    QString path = file;
    if (path.isEmpty()) {
        // The current directory is captured before the dialog, which may change it, and set back
        // afterwards even when nothing was chosen.
        const QString folder = QDir::currentPath();
        const QString galerie = QDir(folder).filePath(QStringLiteral("galerie"));
        // The dialog starts in the galerie subfolder when it exists, else in the current folder
        // itself.
        path = QFileDialog::getOpenFileName(parent, QStringLiteral("Změnit obrázek"), QDir(galerie).exists() ? galerie : folder,
                                            QStringLiteral("Bitmaps (*.bmp);;Obrázky (*.bmp *.png *.jpg *.jpeg);;Všechny soubory (*)"));
        // report and file paths depend on the program folder, whatever the dialog did
        QDir::setCurrent(folder);
        if (path.isEmpty())
            return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        showError(parent, QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, f.errorString()));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Decoding only checks the file. The stored value is the file's own bytes, not a re-encoded
    // image, so the file's format is kept.
    if (QImage::fromData(bytes).isNull()) {
        showError(parent, QStringLiteral("Soubor %1 není obrázek, který lze zobrazit.").arg(path));
        return false;
    }
    try {
        // Edit is started only when the row is not already being edited. A database error from
        // edit or the field write is shown, and false is returned.
        if (!ds.isEditing())
            ds.edit();
        ds.setFieldValue(QStringLiteral("Pict"), bytes);
    } catch (const tz::db::Error &e) {
        showError(parent, e.userText());
        return false;
    }
    return true;
}

CardPicture::CardPicture(const QString &objectName, const QSize &size, QWidget *parent) : QLabel(parent)
{
    setObjectName(objectName);
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setToolTip(QStringLiteral("Pravým tlačítkem myši lze obrázek změnit"));
    connect(this, &QLabel::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Změnit obrázek"), this, &CardPicture::changeRequested);
        menu.addAction(QStringLiteral("Vrátit standartní obrázek"), this, &CardPicture::resetRequested);
        menu.exec(mapToGlobal(pos));
    });
    // Empty own bytes and no standard name give the plain no-picture state from the start.
    showPicture({}, {});
}

QImage CardPicture::showPicture(const QByteArray &own, const QString &standardName)
{
    QImage img;
    if (!own.isEmpty())
        img = QImage::fromData(own);
    // The library is tried only when the own bytes are empty or fail to decode and a name is
    // given. Corrupt own bytes with a name therefore fall through to the standard picture.
    if (img.isNull() && !standardName.isEmpty()) {
        // The flag is static, so it is shared by every CardPicture: the missing-library warning
        // appears once per run, however many cards ask.
        static bool told = false;
        if (!pictureLibraryAvailable()) {
            if (!told) {
                told = true;
                warn(this, missingLibraryText());
            }
        } else {
            img = standardPicture(standardName);
        }
    }
    m_shown = img;
    const bool withPicture = !img.isNull();
    // a white sunken frame only around a picture; without one the place stays
    // plain, with a grey note, and keeps the menu for an own picture
    setFrameShape(withPicture ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(QFrame::Sunken);
    setStyleSheet(withPicture ? QStringLiteral("QLabel { background: white; }") : QStringLiteral("QLabel { color: palette(mid); }"));
    setProperty("hasPicture", withPicture);
    if (!withPicture) {
        clear();
        setText(QStringLiteral("Bez obrázku"));
    } else {
        // Scaling to the label size less 4 pixels each way leaves room for the panel frame,
        // keeping the aspect ratio. A 200×100 image in a 104×104 label becomes 100×50.
        setPixmap(QPixmap::fromImage(img.scaled(size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    return img;
}

} // namespace tz::gui
