/*
 * Stores, lists, reads back and removes rows of prilohy, each holding a file's whole contents in
 * ZALOHA. Adding goes through addAttachment (a file on disc) or addPhoto (bytes), which check the
 * name, size and type and then hand over to storeAttachment. storeAttachment checks column widths,
 * takes an AllocationLock on prilohy, checks the owner, numbers the row max(ID)+1, inserts it and
 * commits. Lists come from ownerCondition, which turns an owner into a where clause with bound
 * parameters. Opening writes the copy to prilohy/<ID>/<name> after checking the name and where the
 * folder really lies. The size limit is one process-wide value that tests may change.
 */
#include "attachmentstore.h"
#include "allocationlock.h"
#include "savefile.h"
#include "dataset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <atomic>

namespace tz::db {

namespace {

// Big enough for scanned protocols, photographs and manuals; a database that
// several workstations share should not take whole disc images.
constexpr qint64 kDefaultMaxSize = qint64(64) * 1024 * 1024;
// Atomic, so it can be read from any thread; setMaxAttachmentSize replaces it and
// maxAttachmentSize reads it.
std::atomic<qint64> g_maxSize{kDefaultMaxSize};

// The columns listed, without the stored copy itself.
const char *const kListColumns = "select ID, DATUM, Popis, CESTA, jmeno, r, length(ZALOHA) as velikost from prilohy ";

// Kilobytes are rounded up and megabytes shown to one decimal with a Czech decimal comma. For
// example, 1536 bytes gives (1536+1023)/1024 = 2, so "2 kB"; 1572864 bytes gives "1,5 MB".
QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(u'.', u','));
    if (bytes >= 1024)
        return QStringLiteral("%1 kB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 B").arg(bytes);
}

// ofInspection is true when r is not null. size comes from the length(ZALOHA) alias velikost, so
// the contents themselves are never fetched here.
Attachment rowOf(Dataset &ds)
{
    Attachment a;
    a.id = ds.value(QStringLiteral("ID")).toInt();
    a.datum = ds.value(QStringLiteral("DATUM")).toDate();
    a.popis = ds.value(QStringLiteral("Popis")).toString();
    a.cesta = ds.value(QStringLiteral("CESTA")).toString();
    a.jmeno = ds.value(QStringLiteral("jmeno")).toString();
    a.ofInspection = !ds.value(QStringLiteral("r")).isNull();
    a.size = ds.value(QStringLiteral("velikost")).toLongLong();
    return a;
}

// The caller's where clause is appended to kListColumns, and each of its parameters is bound by
// name.
QVector<Attachment> listOf(Database &db, const QString &where, const Params &params)
{
    QVector<Attachment> r;
    Dataset ds(&db);
    ds.setSql(QString::fromLatin1(kListColumns) + where + QStringLiteral(" order by ID"));
    for (const QString &n : params.names())
        ds.setParam(n, params.value(n));
    ds.open();
    for (ds.first(); !ds.eof(); ds.next())
        r.push_back(rowOf(ds));
    ds.close();
    return r;
}

// The condition and parameters of an owner's list.
std::pair<QString, Params> ownerCondition(const AttachmentOwner &owner)
{
    // An item filters on x alone, so its list also holds its inspections' attachments, which carry
    // x too. The defect field is ignored, so defect attachments appear in their inspection's list.
    switch (owner.kind) {
    case AttachmentOwner::Kind::Item:
        return {QStringLiteral("where x=:x"), Params{{"x", owner.poradi}}};
    case AttachmentOwner::Kind::Inspection:
        return {QStringLiteral("where x=:x and r=:r"), Params{{"x", owner.poradi}, {"r", owner.inspection}}};
    case AttachmentOwner::Kind::Accessory:
        return {QStringLiteral("where y=:y"), Params{{"y", owner.poradi}}};
    }
    // Reached only for a kind outside the enum; the condition matches no row, giving an empty
    // list.
    return {QStringLiteral("where 1=0"), Params{}};
}

// The width of a text column of prilohy (0: not limited).
int widthOf(Database &db, const QString &column)
{
    // Gives 0 when the table or column is unknown or the column is not a string, and 0 turns the
    // width check off.
    const tz::db::TableInfo *t = db.table(QStringLiteral("prilohy"));
    const tz::db::ColumnInfo *c = t ? t->column(column) : nullptr;
    return c && c->type == tz::db::FieldType::String ? c->size : 0;
}

void checkWidth(Database &db, const QString &column, const QString &value, const QString &what)
{
    // QString::size counts UTF-16 units against the column size. For example, a width of 50 and a
    // value of 51 characters raises an Error.
    const int w = widthOf(db, column);
    if (w > 0 && value.size() > w)
        throw Error(QStringLiteral("%1 je delší (%2 znaků) než %3 znaků, které lze uložit; příloha nebyla uložena.")
                        .arg(what)
                        .arg(value.size())
                        .arg(w));
}

// The owner is taken by reference because the Inspection case fills in poradi from the stored
// inspection. A poradi of 0 means "look it up"; any other value must equal the stored one.
void checkOwner(Database &db, AttachmentOwner &owner)
{
    switch (owner.kind) {
    case AttachmentOwner::Kind::Item:
        if (db.scalar(QStringLiteral("select count(*) from zz_basic where Poradi=:p"), Params{{"p", owner.poradi}}).toInt() == 0)
            throw Error(QStringLiteral("Zdvihací zařízení s pořadovým číslem %1 není uloženo; přílohu k němu nelze přidat.")
                            .arg(owner.poradi));
        break;
    case AttachmentOwner::Kind::Inspection: {
        const AttachmentOwner stored = inspectionOwner(db, owner.inspection);
        if (owner.poradi != 0 && owner.poradi != stored.poradi)
            throw Error(QStringLiteral("Revize číslo %1 nepatří k zařízení s pořadovým číslem %2.")
                            .arg(owner.inspection)
                            .arg(owner.poradi));
        owner.poradi = stored.poradi;
        // The defect must be one reached through the inspection's Zavady column; a defect of 0
        // skips this check.
        if (owner.defect > 0
            && db.scalar(QStringLiteral("select count(*) from zz_zavady z join zz_revize r on r.Zavady = z.ID "
                                        "where r.iD=:id and z.PC=:pc"),
                         Params{{"id", owner.inspection}, {"pc", owner.defect}})
                       .toInt()
                   == 0)
            throw Error(QStringLiteral("Revize číslo %1 nemá závadu číslo %2.").arg(owner.inspection).arg(owner.defect));
        break;
    }
    case AttachmentOwner::Kind::Accessory:
        if (db.scalar(QStringLiteral("select count(*) from basic where PORADI=:p"), Params{{"p", owner.poradi}}).toInt() == 0)
            throw Error(QStringLiteral("Vázací prostředek s pořadovým číslem %1 není uložen; přílohu k němu nelze přidat.")
                            .arg(owner.poradi));
        break;
    }
}

// Stores an attachment row with its copy; the owner is checked in the write
// transaction that takes the ID.
int storeAttachment(Database &db, const AttachmentOwner &ownerIn, const QString &jmeno, const QString &cesta,
                    const QByteArray &bytes, const QString &popis, const QDate &today)
{
    // The widths are checked before the lock is taken, so an over-long text fails without starting
    // a write transaction.
    checkWidth(db, QStringLiteral("CESTA"), cesta, QStringLiteral("Cesta k souboru"));
    checkWidth(db, QStringLiteral("jmeno"), jmeno, QStringLiteral("Název souboru"));
    checkWidth(db, QStringLiteral("Popis"), popis, QStringLiteral("Popis přílohy"));

    AttachmentOwner owner = ownerIn;
    // The lock is taken before the owner check and the max(ID) read. This keeps other writers from
    // inserting between reading the maximum and inserting the new row.
    AllocationLock lock(db, {QStringLiteral("prilohy")});
    checkOwner(db, owner);
    const QVariant max = db.scalar(QStringLiteral("Select max(id) from prilohy"));
    // An empty table gives a null maximum, so the ID is 1. A maximum of 41 gives 42.
    const int id = max.isNull() || !max.isValid() ? 1 : max.toInt() + 1;
    // An empty description or path is stored as NULL. The name and the bytes are always bound.
    Params p{{"id", id},
             {"datum", today},
             {"popis", popis.isEmpty() ? QVariant() : QVariant(popis)},
             {"cesta", cesta.isEmpty() ? QVariant() : QVariant(cesta)},
             {"jmeno", jmeno},
             {"zaloha", bytes}};
    // All of x, y and r are bound in every case because both inserts name all three. The columns
    // that do not belong to the kind get NULL.
    switch (owner.kind) {
    case AttachmentOwner::Kind::Item:
        p.set("x", owner.poradi);
        p.set("y", QVariant());
        p.set("r", QVariant());
        break;
    case AttachmentOwner::Kind::Inspection:
        p.set("x", owner.poradi);
        p.set("y", QVariant());
        p.set("r", owner.inspection);
        break;
    case AttachmentOwner::Kind::Accessory:
        p.set("x", QVariant());
        p.set("y", owner.poradi);
        p.set("r", QVariant());
        break;
    }
    // PC_zavady is written only for a defect's attachment.
    if (owner.kind == AttachmentOwner::Kind::Inspection && owner.defect > 0) {
        p.set("pcz", owner.defect);
        db.exec(QStringLiteral("insert into prilohy (ID, DATUM, x, y, r, Popis, CESTA, jmeno, ZALOHA, PC_zavady) "
                               "values (:id, :datum, :x, :y, :r, :popis, :cesta, :jmeno, :zaloha, :pcz)"),
                p);
    } else {
        db.exec(QStringLiteral("insert into prilohy (ID, DATUM, x, y, r, Popis, CESTA, jmeno, ZALOHA) "
                               "values (:id, :datum, :x, :y, :r, :popis, :cesta, :jmeno, :zaloha)"),
                p);
    }
    // an inspection with attachments is marked (the mark is never taken back)
    if (owner.kind == AttachmentOwner::Kind::Inspection)
        db.exec(QStringLiteral("update zz_revize set Priloha=1 where iD=:r and (Priloha is null or Priloha<>1)"),
                Params{{"r", owner.inspection}});
    // The insert and the Priloha update are committed together.
    lock.commit();
    return id;
}

void writeFile(const QString &target, const QByteArray &bytes)
{
    // the previous file stays when the copy cannot be written whole
    QString cause;
    // The cause that saveWholeFile reports is put into the message.
    if (!tz::saveWholeFile(target, bytes, &cause))
        throw Error(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(QDir::toNativeSeparators(target), cause));
}

} // namespace

AttachmentOwner inspectionOwner(Database &db, int id)
{
    const QVariant poradi = db.scalar(QStringLiteral("select Poradi from zz_revize where iD=:id"), Params{{"id", id}});
    // An invalid value (no row) and a null Poradi are both reported as a missing inspection.
    if (!poradi.isValid() || poradi.isNull())
        throw Error(QStringLiteral("Revize číslo %1 není uložena.").arg(id));
    return AttachmentOwner::inspectionOf(poradi.toInt(), id);
}

void openAttachmentList(Dataset &ds, const AttachmentOwner &owner)
{
    const auto [where, params] = ownerCondition(owner);
    // An already open dataset is closed before its SQL is replaced, so one dataset can be reopened
    // for another owner.
    if (ds.isOpen())
        ds.close();
    ds.setSql(QString::fromLatin1(kListColumns) + where + QStringLiteral(" order by ID"));
    for (const QString &n : params.names())
        ds.setParam(n, params.value(n));
    ds.open();
}

QVector<Attachment> attachments(Database &db, const AttachmentOwner &owner)
{
    const auto [where, params] = ownerCondition(owner);
    return listOf(db, where, params);
}

Attachment attachment(Database &db, int id)
{
    const QVector<Attachment> r = listOf(db, QStringLiteral("where ID=:id"), Params{{"id", id}});
    // When no row is found, a default Attachment with id 0 is returned; writeAttachmentCopy relies
    // on that.
    return r.isEmpty() ? Attachment{} : r.first();
}

qint64 maxAttachmentSize()
{
    return g_maxSize.load();
}

void setMaxAttachmentSize(qint64 bytes)
{
    // Zero or a negative value restores the 64 MiB default.
    g_maxSize.store(bytes > 0 ? bytes : kDefaultMaxSize);
}

QString attachmentNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Příloha nemá název souboru.");
    // Both separators are refused on every platform, so a name stored on one system cannot climb
    // folders on another.
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("Název souboru přílohy „%1“ obsahuje složku.").arg(name);
#ifdef Q_OS_WIN
    // On Windows a colon could name a drive or a stream, so it is refused like a folder.
    if (name.contains(u':'))
        return QStringLiteral("Název souboru přílohy „%1“ obsahuje složku.").arg(name);
#endif
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("„%1“ není název souboru.").arg(name);
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("Název souboru přílohy obsahuje řídicí znak.");
    // device names that Windows opens instead of a file, with any extension
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9]|conin\\$|conout\\$)\\s*(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Leading and trailing spaces before the extension are allowed by the pattern. For example,
    // "nul.txt" and "COM1 .log" both match and are refused.
    if (reserved.match(name).hasMatch())
        return QStringLiteral("„%1“ je vyhrazený název zařízení, ne souboru.").arg(name);
    // The limit is 255 bytes in UTF-8, not 255 characters.
    if (name.toUtf8().size() > 255)
        return QStringLiteral("Název souboru přílohy je příliš dlouhý.");
    return {};
}

int addAttachment(Database &db, const AttachmentOwner &ownerIn, const QString &path, const QString &popis, const QDate &today)
{
    const QFileInfo fi(path);
    const QString shown = QDir::toNativeSeparators(fi.absoluteFilePath());
    if (!fi.exists())
        throw Error(QStringLiteral("Soubor %1 neexistuje; příloha nebyla uložena.").arg(shown));
    if (!fi.isFile())
        throw Error(QStringLiteral("%1 není soubor; příloha nebyla uložena.").arg(shown));
    const QString jmeno = fi.fileName();
    if (const QString p = attachmentNameProblem(jmeno); !p.isEmpty())
        throw Error(p + QStringLiteral(" Příloha nebyla uložena."));
    const qint64 limit = maxAttachmentSize();
    // This is a first check against the size on disc, made before anything is read.
    if (fi.size() > limit)
        throw Error(QStringLiteral("Soubor %1 je příliš velký (%2); přílohou může být soubor nejvýše %3. Příloha nebyla uložena.")
                        .arg(shown, sizeText(fi.size()), sizeText(limit)));
    QFile f(fi.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Soubor %1 nelze přečíst: %2. Příloha nebyla uložena.").arg(shown, f.errorString()));
    // At most limit+1 bytes are read, so a file that grew after the size check is still caught.
    // Getting more than limit bytes proves it is too large.
    QByteArray bytes = f.read(limit + 1);
    const bool failed = f.error() != QFileDevice::NoError;
    const QString why = f.errorString();
    f.close();
    if (failed)
        throw Error(QStringLiteral("Soubor %1 nelze přečíst: %2. Příloha nebyla uložena.").arg(shown, why));
    if (bytes.size() > limit)
        throw Error(QStringLiteral("Soubor %1 je příliš velký; přílohou může být soubor nejvýše %2. Příloha nebyla uložena.")
                        .arg(shown, sizeText(limit)));
    if (bytes.isNull())
        bytes = QByteArray(""); // an empty file is an empty copy, not a missing one

    // The full path with native separators is stored as CESTA and is checked against its column
    // width in storeAttachment.
    const QString cesta = QDir::toNativeSeparators(fi.absoluteFilePath());
    return storeAttachment(db, ownerIn, jmeno, cesta, bytes, popis, today);
}

namespace {
constexpr qint64 kMaxPhotoSize = qint64(10) * 1024 * 1024;
}

qint64 maxPhotoSize()
{
    // A test that lowers the attachment limit lowers the photo limit with it.
    return std::min(kMaxPhotoSize, maxAttachmentSize());
}

QString photoType(const QByteArray &b)
{
    // The type is recognised by the well-known leading signatures of JPEG, PNG and WebP files.
    // WebP's tag lies at offset 8, after "RIFF" and a length.
    if (b.size() >= 3 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xD8 && uchar(b[2]) == 0xFF)
        return QStringLiteral("jpg");
    if (b.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return QStringLiteral("png");
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return {};
}

QString photoProblem(const QByteArray &bytes)
{
    // The checks run in this order: empty, then too large, then unknown type. The first one that
    // fails gives the message.
    if (bytes.isEmpty())
        return QStringLiteral("Fotografie je prázdná.");
    if (bytes.size() > maxPhotoSize())
        return QStringLiteral("Fotografie je příliš velká (%1); uložit lze nejvýše %2.")
            .arg(sizeText(bytes.size()), sizeText(maxPhotoSize()));
    if (photoType(bytes).isEmpty())
        return QStringLiteral("Soubor není fotografie JPEG, PNG ani WebP.");
    return {};
}

int addPhoto(Database &db, const AttachmentOwner &owner, const QString &fileName, const QByteArray &bytes,
             const QString &popis, const QDate &today)
{
    if (const QString p = photoProblem(bytes); !p.isEmpty())
        throw Error(p + QStringLiteral(" Příloha nebyla uložena."));
    const QString type = photoType(bytes);
    // The base name is taken without the last extension. The extension is always rebuilt from the
    // recognised type.
    QString base = QFileInfo(fileName.trimmed()).completeBaseName();
    // The untrimmed name is checked for separators too, because trimming would not remove them.
    if (base.isEmpty() || !attachmentNameProblem(fileName.trimmed()).isEmpty() || fileName.contains(u'/')
        || fileName.contains(u'\\'))
        base = QStringLiteral("foto");
    const int w = widthOf(db, QStringLiteral("jmeno"));
    // The base is shortened so that base, dot and type fit the jmeno column. For example, w=20 and
    // type "jpg" cut a 30-character base to 16, giving 20 characters. At least one character is
    // kept.
    if (w > 0 && base.size() + 1 + type.size() > w)
        base = base.left(std::max(1, w - 1 - int(type.size())));
    const QString jmeno = base + u'.' + type;
    // The shortened name can itself become unusable, for example a reserved device name. In that
    // case "foto.<type>" is stored instead. A photo has no source path, so CESTA is NULL.
    if (!attachmentNameProblem(jmeno).isEmpty())
        return storeAttachment(db, owner, QStringLiteral("foto.") + type, QString(), bytes, popis, today);
    return storeAttachment(db, owner, jmeno, QString(), bytes, popis, today);
}

QVector<Attachment> defectAttachments(Database &db, int inspection, int pc)
{
    // This selects by r and PC_zavady only, not by x.
    return listOf(db, QStringLiteral("where r=:r and PC_zavady=:pc"), Params{{"r", inspection}, {"pc", pc}});
}

QByteArray attachmentContents(Database &db, int id)
{
    Dataset ds(&db);
    ds.setSql(QStringLiteral("select ID, ZALOHA from prilohy where ID=:id"));
    ds.setParam(QStringLiteral("id"), id);
    ds.open();
    ds.first();
    // eof right after first() means there is no row with that ID.
    if (ds.eof())
        throw Error(QStringLiteral("Příloha číslo %1 neexistuje.").arg(id));
    const QVariant v = ds.value(QStringLiteral("ZALOHA"));
    ds.close();
    return v.toByteArray();
}

void saveAttachmentAs(Database &db, int id, const QString &target)
{
    // An existing folder is refused before the contents are read from the database.
    if (QFileInfo(target).isDir())
        throw Error(QStringLiteral("%1 je složka; zadejte název souboru.").arg(QDir::toNativeSeparators(target)));
    writeFile(target, attachmentContents(db, id));
}

QString attachmentsFolder(const QString &programFolder)
{
    return QDir(programFolder).absoluteFilePath(QStringLiteral("prilohy"));
}

QString attachmentCopyPath(const QString &programFolder, const Attachment &a)
{
    if (const QString p = attachmentNameProblem(a.jmeno); !p.isEmpty())
        throw Error(p + QStringLiteral(" Přílohu nelze otevřít."));
    // The name is checked first so the path stays inside the ID's own folder. The numeric folder
    // keeps attachments of the same name apart.
    return QDir(attachmentsFolder(programFolder)).filePath(QString::number(a.id) + u'/' + a.jmeno);
}

QString writeAttachmentCopy(Database &db, int id, const QString &programFolder)
{
    const Attachment a = attachment(db, id);
    if (a.id == 0)
        throw Error(QStringLiteral("Příloha číslo %1 neexistuje.").arg(id));
    const QString target = attachmentCopyPath(programFolder, a);
    const QString base = attachmentsFolder(programFolder);
    const QString folder = QFileInfo(target).absolutePath();
    // mkpath creates the attachments folder and the ID folder together when they are missing.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Složku příloh %1 nelze vytvořit.").arg(QDir::toNativeSeparators(folder)));
    // the attachment's folder must really lie in the attachments folder (not a link elsewhere)
    const QString canonBase = QFileInfo(base).canonicalFilePath();
    const QString canonFolder = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath resolves links and gives an empty string for a missing path. The added '/'
    // keeps a sibling such as "prilohy2" from passing the prefix test.
    if (canonBase.isEmpty() || !canonFolder.startsWith(canonBase + u'/'))
        throw Error(QStringLiteral("Složka %1 neleží ve složce příloh; příloha nebyla zapsána.").arg(QDir::toNativeSeparators(folder)));
    // The contents are read again in a second query, only after the target folder has passed its
    // check.
    writeFile(target, attachmentContents(db, id));
    return target;
}

bool removeAttachment(Database &db, int id)
{
    // Returns true when the count that db.exec gives is above zero.
    return db.exec(QStringLiteral("delete from prilohy where ID=:id"), Params{{"id", id}}) > 0;
}

int removeAttachments(Database &db, const QVector<int> &ids)
{
    // An empty list returns 0 without starting a transaction.
    if (ids.isEmpty())
        return 0;
    tz::db::Transaction tx(db, true);
    int n = 0;
    for (int id : ids)
        n += db.exec(QStringLiteral("delete from prilohy where ID=:id"), Params{{"id", id}});
    tx.commit();
    return n;
}

} // namespace tz::db
