/*
 * Deletes register items and companies with plain delete statements, child tables first, and
 * counts what such a deletion would take. A Register value picks, in switches, the tables and key
 * column: deleteItemRows holds the delete order, while itemQuery and existsQuery hold the look-ups
 * by company and by key. deleteItem and deleteCompany wrap the deletes in one write transaction;
 * itemRows and companyRows only read.
 */
#include "deletion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace tz::db {
namespace {

// Opens no transaction of its own: the callers hold one, so a statement that fails leaves the
// earlier deletes of this item to be rolled back with it.
void deleteItemRows(Database &db, Register reg, int key)
{
    const Params k{{"k", key}};
    switch (reg) {
    case Register::Accessories:
        db.exec("delete from revize where poradi=:k", k);
        db.exec("delete from prilohy where y=:k", k);
        db.exec("delete from basic where poradi=:k", k);
        break;
    case Register::Equipment:
        // These three statements find their rows through zz_revize, so they must run before its
        // rows are deleted below; in the reverse order the subqueries would find nothing and the
        // rows would stay behind.
        db.exec("delete from zz_polozkyrev where revize in (select polozky from zz_revize where poradi=:k and polozky is not null)", k);
        db.exec("delete from zz_zavady where id in (select zavady from zz_revize where poradi=:k and zavady is not null)", k);
        db.exec("delete from prilohy where r in (select id from zz_revize where poradi=:k)", k);
        db.exec("delete from prilohy where x=:k", k);
        db.exec("delete from zz_revize where poradi=:k", k);
        db.exec("delete from zz_basic where poradi=:k", k);
        break;
    case Register::Persons:
        db.exec("delete from l_zarazeni where os_id=:k", k);
        db.exec("delete from l_skoleni_ucast where os_id=:k", k);
        db.exec("delete from L_prohlidky where os_id=:k", k);
        db.exec("delete from l_basic where os_id=:k", k);
        break;
    case Register::Constructions:
        db.exec("delete from ok_basic where poradi=:k", k);
        break;
    case Register::FallProtection:
        db.exec("delete from revize_op where poradi=:k", k);
        db.exec("delete from js_casti where poradi=:k", k);
        db.exec("delete from op_basic where poradi=:k", k);
        break;
    }
}

// The company number is the named :f, which keysOf turns into a positional placeholder.
const char *itemQuery(Register reg)
{
    switch (reg) {
    case Register::Accessories: return "select poradi from basic where firma=:f";
    case Register::Equipment: return "select poradi from zz_basic where firma=:f";
    case Register::Persons: return "select os_id from l_basic where firma=:f";
    case Register::Constructions: return "select poradi from ok_basic where firma=:f";
    case Register::FallProtection: return "select poradi from op_basic where firma=:f";
    }
    return "";
}

// deleteItem takes a count of 0 as an item already gone.
const char *existsQuery(Register reg)
{
    switch (reg) {
    case Register::Accessories: return "select count(*) from basic where poradi=:k";
    case Register::Equipment: return "select count(*) from zz_basic where poradi=:k";
    case Register::Persons: return "select count(*) from l_basic where os_id=:k";
    case Register::Constructions: return "select count(*) from ok_basic where poradi=:k";
    case Register::FallProtection: return "select count(*) from op_basic where poradi=:k";
    }
    return "";
}

// Reads every key into a vector before the caller deletes anything, so no statement runs while
// this query is still reading. ":f" becomes "?" bound at position 0, e.g. "select poradi from
// basic where firma=?". checkRowsEnd raises Error when the loop stopped on an error, so a company
// is never deleted with part of its items skipped.
QVector<int> keysOf(Database &db, Register reg, int pcfir)
{
    QSqlQuery q = db.rowQuery();
    QVector<int> out;
    q.prepare(QString::fromLatin1(itemQuery(reg)).replace(":f", "?"));
    q.bindValue(0, pcfir);
    if (!q.exec())
        Database::fail(QStringLiteral("Nelze načíst položky firmy"), q.lastError());
    while (q.next())
        out << q.value(0).toInt();
    Database::checkRowsEnd(q, QStringLiteral("Položky firmy"));
    return out;
}

constexpr Register kAll[] = {Register::Accessories, Register::Equipment, Register::Persons, Register::Constructions,
                             Register::FallProtection};

} // namespace

// The write lock is taken before the existence check, so another workstation cannot change the
// item between the check and the deletes. Returning false leaves tx uncommitted, and Transaction
// rolls it back when it leaves scope.
bool deleteItem(Database &db, Register reg, int key)
{
    Transaction tx(db, true);
    if (db.scalar(QString::fromLatin1(existsQuery(reg)), Params{{"k", key}}).toInt() == 0)
        return false;
    deleteItemRows(db, reg, key);
    tx.commit();
    return true;
}

// Counts what deleteItem removes, through the same zz_revize subqueries, without a transaction.
// For Equipment, an attachment matching both x and an inspection is counted once. Constructions
// leave every count at 0.
ItemRows itemRows(Database &db, Register reg, int key)
{
    const Params k{{"k", key}};
    auto count = [&](const char *sql) { return db.scalar(QString::fromLatin1(sql), k).toInt(); };
    ItemRows r;
    switch (reg) {
    case Register::Accessories:
        r.inspections = count("select count(*) from revize where poradi=:k");
        r.attachments = count("select count(*) from prilohy where y=:k");
        break;
    case Register::Equipment:
        r.inspections = count("select count(*) from zz_revize where poradi=:k");
        r.checklists = count("select count(*) from zz_polozkyrev where revize in "
                             "(select polozky from zz_revize where poradi=:k and polozky is not null)");
        r.defects = count("select count(*) from zz_zavady where id in "
                          "(select zavady from zz_revize where poradi=:k and zavady is not null)");
        r.attachments = count("select count(*) from prilohy where x=:k or r in (select id from zz_revize where poradi=:k)");
        break;
    case Register::Persons:
        r.inspections = count("select count(*) from l_skoleni_ucast where os_id=:k")
            + count("select count(*) from L_prohlidky where os_id=:k");
        r.parts = count("select count(*) from l_zarazeni where os_id=:k");
        break;
    case Register::Constructions:
        break;
    case Register::FallProtection:
        r.inspections = count("select count(*) from revize_op where poradi=:k");
        r.parts = count("select count(*) from js_casti where poradi=:k");
        break;
    }
    return r;
}

// Each count is the size of the key vector, one query per register.
CompanyRows companyRows(Database &db, int pcfir)
{
    CompanyRows r;
    r.accessories = keysOf(db, Register::Accessories, pcfir).size();
    r.equipment = keysOf(db, Register::Equipment, pcfir).size();
    r.persons = keysOf(db, Register::Persons, pcfir).size();
    r.constructions = keysOf(db, Register::Constructions, pcfir).size();
    r.fallProtection = keysOf(db, Register::FallProtection, pcfir).size();
    return r;
}

// One write transaction covers all five registers and the firmy row, so a failure anywhere leaves
// the company whole; the firmy row goes last.
void deleteCompany(Database &db, int pcfir)
{
    Transaction tx(db, true);
    for (Register reg : kAll)
        for (int key : keysOf(db, reg, pcfir))
            deleteItemRows(db, reg, key);
    db.exec("delete from firmy where pcfir=:f", Params{{"f", pcfir}});
    tx.commit();
}

} // namespace tz::db
