#pragma once
// Attachments (table prilohy): files kept in the database with a full copy
// of their contents, owned by an item of lifting equipment (x), one of its
// inspections (x and r) or a lifting accessory (y). The registers share them.
//
// Opening an attachment writes its stored copy into a folder of its own below
// the program folder's "prilohy" (prilohy/<ID>/<name>), so two attachments of
// one name never overwrite each other. Only a plain file name is ever written
// there: a stored name with a folder separator, "." or "..", a control
// character or a reserved device name is refused, so no stored name can write
// outside that folder.
//
// Every value reaches the engine as a bound parameter; a new attachment takes
// its ID ("maximum plus one") inside the write transaction that stores it.
#include "dataset.h"
#include "db.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace tz::db {

// Who an attachment belongs to.
struct AttachmentOwner
{
    enum class Kind { Item, Inspection, Accessory };
    Kind kind = Kind::Item;
    int poradi = 0;      // zz_basic.Poradi (item, inspection) or basic.PORADI (accessory)
    int inspection = 0;  // zz_revize.iD (inspection only)
    int defect = 0;      // zz_zavady.PC of one of the inspection's defects (0: the inspection itself)

    static AttachmentOwner item(int poradi) { return {Kind::Item, poradi, 0, 0}; }
    static AttachmentOwner inspectionOf(int poradi, int id) { return {Kind::Inspection, poradi, id, 0}; }
    // A defect's attachment belongs to its inspection too (x and r) and names
    // the defect's number in PC_zavady.
    static AttachmentOwner defectOf(int poradi, int id, int pc) { return {Kind::Inspection, poradi, id, pc}; }
    static AttachmentOwner accessory(int poradi) { return {Kind::Accessory, poradi, 0, 0}; }
};

// The owner of the inspection `id` (its item looked up); raises tz::db::Error
// with a Czech message when there is no such inspection.
AttachmentOwner inspectionOwner(tz::db::Database &db, int id);

// One attachment without its contents.
struct Attachment
{
    int id = 0;
    QDate datum;
    QString popis;
    QString cesta;   // where the file was attached from
    QString jmeno;   // the file name without its folder
    qint64 size = 0; // bytes of the stored copy
    bool ofInspection = false; // r is set
};

// Opens `ds` on the list of an owner's attachments by ID (the columns ID,
// DATUM, Popis, CESTA, jmeno, r and the stored copy's size "velikost", not the
// copy itself).
void openAttachmentList(tz::db::Dataset &ds, const AttachmentOwner &owner);
// The attachments of an owner by ID. An item's list holds its own attachments
// and those of all its inspections.
QVector<Attachment> attachments(tz::db::Database &db, const AttachmentOwner &owner);
// One attachment; id 0 in the result when there is none.
Attachment attachment(tz::db::Database &db, int id);

// Largest file taken as an attachment (bytes); a larger one is refused.
qint64 maxAttachmentSize();
// For tests: another limit (0 or less restores the default).
void setMaxAttachmentSize(qint64 bytes);

// Why a stored file name cannot be written as a file of its own (Czech), or
// empty when it is a plain file name.
QString attachmentNameProblem(const QString &name);

// Stores the file `path` as a new attachment of `owner` on `today` with the
// description `popis`; gives its ID. An inspection's attachment marks the
// inspection (zz_revize.Priloha = 1) in the same transaction. A file that is missing, unreadable,
// larger than the limit or whose name cannot be used, an owner that is not
// stored, or a text longer than its column, raises tz::db::Error with a Czech
// message, and nothing is stored.
int addAttachment(tz::db::Database &db, const AttachmentOwner &owner, const QString &path, const QString &popis,
                  const QDate &today = QDate::currentDate());

// Photographs taken in the field: a JPEG, PNG or WebP picture, recognised by
// its first bytes (not by its name), of at most maxPhotoSize() bytes.
qint64 maxPhotoSize();
// The picture type of the bytes ("jpg", "png", "webp"), empty when they are none of them.
QString photoType(const QByteArray &bytes);
// Why the bytes cannot be stored as a photograph (Czech), empty when they can.
QString photoProblem(const QByteArray &bytes);
// Stores a photograph of an owner as an attachment (for a defect: the owner
// defectOf(); the defect must be one of the inspection's). `fileName` is the
// name the picture came with; one that cannot be used as a plain file name
// (or has no name) is replaced by "foto.<type>", and the extension always
// follows the recognised type. Raises tz::db::Error with a Czech message, and
// stores nothing, for a picture of another type, an empty or too large one,
// or an owner that is not stored. Gives the attachment's ID.
int addPhoto(tz::db::Database &db, const AttachmentOwner &owner, const QString &fileName, const QByteArray &bytes,
             const QString &popis, const QDate &today = QDate::currentDate());
// The attachments of one defect of an inspection, by ID.
QVector<Attachment> defectAttachments(tz::db::Database &db, int inspection, int pc);

// The stored copy of an attachment; raises tz::db::Error when there is none.
QByteArray attachmentContents(tz::db::Database &db, int id);

// Writes the stored copy of an attachment to `target` (replaced when it
// exists, never left half-written); raises tz::db::Error with a Czech message.
void saveAttachmentAs(tz::db::Database &db, int id, const QString &target);

// The attachments folder of a program folder.
QString attachmentsFolder(const QString &programFolder);
// Where opening writes the copy of an attachment: prilohy/<ID>/<name>. Raises
// tz::db::Error when the name cannot be used.
QString attachmentCopyPath(const QString &programFolder, const Attachment &a);
// Writes the copy for opening and gives its path; raises tz::db::Error.
QString writeAttachmentCopy(tz::db::Database &db, int id, const QString &programFolder);

// Removes an attachment row (the source file and any copy stay); false when
// there was none.
bool removeAttachment(tz::db::Database &db, int id);
// Removes the attachments with these IDs in one transaction; gives how many were removed.
int removeAttachments(tz::db::Database &db, const QVector<int> &ids);

} // namespace tz::db
