/*
 * Keeps the table web_podani, which ties a key made on a device to the inspection it recorded, so
 * that a resent submission can be recognised. completeSubmissionTables adds the table and the
 * column prilohy.PC_zavady during the schema step. storeSubmission checks a key and writes it, and
 * findSubmission reads it back. Both pass the key through normalisedSubmissionKey, so a key stored
 * with upper-case letters and one looked up in lower case reach the same row.
 */
#include "submissions.h"
#include "dataset.h"
#include "rows.h"
#include "sqltranslate.h"

#include <QRegularExpression>

namespace tz::db {

bool isSubmissionKey(const QString &key)
{
    // Anchored groups of 8, 4, 4, 4 and 12 hex digits, compiled once as a static. Nothing is
    // trimmed here, so callers trim first, as storeSubmission does.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(key).hasMatch();
}

QString normalisedSubmissionKey(const QString &key)
{
    // Trimming and lower case make the primary-key value of web_podani the same however the device
    // wrote the letters.
    return key.trimmed().toLower();
}

void completeSubmissionTables(Database &db)
{
    const bool pg = db.backend() == Database::Backend::PostgreSQL;
    bool changed = false;
    // Each step checks for itself, so a schema that is already complete is left alone. The catalog
    // is refreshed only when something was created, so later table() and column() lookups see the
    // new objects.
    if (!db.hasTable(QStringLiteral("web_podani"))) {
        db.exec(schemaDdl(QStringLiteral("create table web_podani (Klic STRING(36) not null primary key, Registr STRING(2), "
                                         "Poradi INTEGER, Druh STRING(1), Datum DATE, Zaznam INTEGER, Prijato DATE)"),
                          pg));
        changed = true;
    }
    // When the table prilohy itself is absent, no column is added.
    const TableInfo *prilohy = db.table(QStringLiteral("prilohy"));
    if (prilohy && !prilohy->column(QStringLiteral("PC_zavady"))) {
        db.exec(schemaDdl(QStringLiteral("alter table prilohy add PC_zavady INTEGER"), pg));
        changed = true;
    }
    if (changed)
        db.refreshCatalog();
}

std::optional<Submission> findSubmission(Database &db, const QString &key)
{
    std::optional<Submission> out;
    // Klic is the primary key, so the callback runs at most once; with no row, out stays empty.
    forEachRow(db, QStringLiteral("select Registr, Poradi, Druh, Datum, Zaznam from web_podani where Klic=:k"),
               Params{{"k", normalisedSubmissionKey(key)}}, [&](Dataset &ds) {
                   Submission s;
                   s.registr = ds.value("Registr").toString();
                   s.poradi = ds.value("Poradi").toInt();
                   s.druh = ds.value("Druh").toString();
                   s.datum = ds.value("Datum").toDate();
                   s.zaznam = ds.value("Zaznam").toInt();
                   out = s;
               });
    return out;
}

void storeSubmission(Database &db, const QString &key, const Submission &s, const QDate &today)
{
    // The message quotes at most 40 characters of the rejected key.
    if (!isSubmissionKey(key.trimmed()))
        throw Error(QStringLiteral("Klíč odeslaného záznamu „%1“ není platný identifikátor (UUID).").arg(key.left(40)));
    // An empty druh and a zaznam of 0 or less are written as NULL. A key that is already stored
    // collides with the primary key Klic.
    db.exec(QStringLiteral("insert into web_podani (Klic, Registr, Poradi, Druh, Datum, Zaznam, Prijato) "
                           "values (:k, :reg, :p, :d, :dat, :z, :today)"),
            Params{{"k", normalisedSubmissionKey(key)},
                   {"reg", s.registr},
                   {"p", s.poradi},
                   {"d", s.druh.isEmpty() ? QVariant() : QVariant(s.druh)},
                   {"dat", s.datum},
                   {"z", s.zaznam > 0 ? QVariant(s.zaznam) : QVariant()},
                   {"today", today}});
}

} // namespace tz::db
