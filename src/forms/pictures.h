#pragma once
// Standard pictures of the program, from the picture library beside the program.
#include "dataset.h"

#include <QImage>
#include <QLabel>
#include <QString>

namespace tz::gui {

// Loads the library once; false when it cannot be found.
bool pictureLibraryAvailable();
// The picture of a name (any letter case); null when the library or the name is missing.
QImage standardPicture(const QString &name);
// The message for a missing library.
QString missingLibraryText();

// "Změnit obrázek" of a card: the picture file (asked for in the program
// folder's "galerie" when `file` is empty) into the row's own picture field
// `Pict`, the row put into edit state. The program folder stays the current
// directory. False when nothing was chosen or the file cannot be read or is no
// picture (the message naming the file shown); the row is then unchanged.
bool chooseOwnPicture(QWidget *parent, tz::db::Dataset &ds, const QString &file = {});

// The picture of a record card: the row's own picture, else the standard
// picture of its kind, else a plain grey "Bez obrázku". A right click offers
// "Změnit obrázek" and "Vrátit standartní obrázek"; the card does the work.
// The property "hasPicture" tells whether a picture is shown.
class CardPicture : public QLabel
{
    Q_OBJECT
public:
    CardPicture(const QString &objectName, const QSize &size, QWidget *parent = nullptr);
    // Shows `own` when it is a readable picture, else the standard picture
    // `standardName` (a missing library told once per program run); returns
    // what is shown, null for none.
    QImage showPicture(const QByteArray &own, const QString &standardName);
    QImage shownPicture() const { return m_shown; }

signals:
    void changeRequested();
    void resetRequested();

private:
    QImage m_shown;
};

} // namespace tz::gui
