/*
 * Stores training events in l_skoleni and their participants in l_skoleni_ucast. An event is
 * created with its participants, marks are set one by one, and confirming writes the event data
 * and notes. For participants who passed, confirming also moves the last and next training dates
 * of the chosen function in l_zarazeni. The multi-statement writes run inside inTransaction, so
 * each one is stored whole or not at all. A summary query lists past events per range of
 * companies, with counts of participants and passes.
 */
#include "trainingevent.h"

#include <QHash>
#include "rows.h"
#include "dataset.h"

#include <QSet>

namespace tz::per {

using tz::db::Database;
using tz::db::Dataset;
using tz::db::Params;
using tz::db::forEachRow;
using tz::db::textOrNull;
using tz::db::dateOrNull;

namespace {

// Commits only when f returns normally, including an early return inside it. Any exception rolls
// back and is thrown again.
template <class F>
void inTransaction(Database &db, F f)
{
    db.begin(true);
    try {
        f();
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace

// Collects distinct OS_ID values in row order; for example, rows 5, 7, 5 give [5, 7]. A closed
// dataset gives an empty list. The current record is restored afterwards, so the caller's position
// is kept.
QList<int> personsOfDueList(Dataset &plan)
{
    QList<int> out;
    QSet<int> seen;
    if (!plan.isOpen())
        return out;
    const int row = plan.recNo();
    for (plan.first(); !plan.eof(); plan.next()) {
        const int id = plan.field(QStringLiteral("OS_ID"))->asInteger();
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    }
    if (row >= 0)
        plan.moveTo(row);
    return out;
}

int createTrainingEvent(Database &db, const QList<int> &osIds)
{
    int id = 0;
    inTransaction(db, [&] {
        const QVariant max = db.scalar(QStringLiteral("Select max(skoleni_id) from L_skoleni"));
        // The new id is the highest one plus 1, or 1 when the table is empty. It is computed
        // inside the same transaction as the insert.
        id = (max.isNull() ? 0 : max.toInt()) + 1;
        db.exec(QStringLiteral("insert into l_skoleni (skoleni_id) values (:id)"), Params{{"id", id}});
        QSet<int> done;
        for (int os : osIds) {
            // Repeated ids are inserted once. Every participant starts as not passed.
            if (done.contains(os))
                continue;
            done.insert(os);
            db.exec(QStringLiteral("insert into l_skoleni_ucast (skoleni_id, Os_id, vyhovel) values (:id, :os, 0)"),
                    Params{{"id", id}, {"os", os}});
        }
    });
    return id;
}

void deleteTrainingEvent(Database &db, int skoleniId)
{
    inTransaction(db, [&] {
        // Participations are deleted before the event row itself.
        db.exec(QStringLiteral("delete from l_skoleni_ucast where skoleni_id=:id"), Params{{"id", skoleniId}});
        db.exec(QStringLiteral("delete from l_skoleni where skoleni_id=:id"), Params{{"id", skoleniId}});
    });
}

QVector<Participant> participants(Database &db, int skoleniId)
{
    QVector<Participant> out;
    forEachRow(db, QStringLiteral("select * from l_skoleni_ucast where skoleni_id=:id order by Os_id"),
               Params{{"id", skoleniId}}, [&](Dataset &ds) {
                   Participant p;
                   p.osId = ds.field(QStringLiteral("Os_id"))->asInteger();
                   // Only a stored 1 counts as passed.
                   p.vyhovel = ds.field(QStringLiteral("vyhovel"))->asInteger() == 1;
                   p.poznamka = ds.field(QStringLiteral("Skoleni_poznamka1"))->asString();
                   out << p;
               });
    // Names are looked up separately. A person with no l_basic row keeps empty names.
    for (Participant &p : out)
        forEachRow(db, QStringLiteral("select * from l_basic where Os_id=:os"), Params{{"os", p.osId}}, [&](Dataset &ds) {
            p.jmeno = ds.field(QStringLiteral("Jmeno"))->asString();
            p.prijmeni = ds.field(QStringLiteral("Prijmeni"))->asString();
            p.osCislo = ds.field(QStringLiteral("Os_cislo"))->asString();
        });
    return out;
}

void setPassed(Database &db, int skoleniId, int osId, bool passed)
{
    db.exec(QStringLiteral("update l_skoleni_ucast set vyhovel=:v where Os_id=:os and skoleni_id=:id"),
            Params{{"v", passed ? 1 : 0}, {"os", osId}, {"id", skoleniId}});
}

TrainingEventData readTrainingEvent(Database &db, int skoleniId)
{
    // With no matching row, the defaults are returned: empty texts and invalid dates and hours.
    TrainingEventData e;
    forEachRow(db, QStringLiteral("select * from l_skoleni where skoleni_id=:id"), Params{{"id", skoleniId}},
               [&](Dataset &ds) {
                   e.druh = ds.field(QStringLiteral("Druh"))->asString();
                   const tz::db::Field *od = ds.field(QStringLiteral("Skoleni_od"));
                   const tz::db::Field *d = ds.field(QStringLiteral("Skoleni_do"));
                   e.od = od->isNull() ? QDate() : od->asDate();
                   e.do_ = d->isNull() ? QDate() : d->asDate();
                   e.nazev = ds.field(QStringLiteral("Skoleni_nazev"))->asString();
                   const tz::db::Field *h = ds.field(QStringLiteral("Skoleni_hodin"));
                   e.hodin = h->isNull() ? QVariant() : QVariant(h->asFloat());
                   e.poznamka = ds.field(QStringLiteral("Skoleni_poznamka"))->asString();
               });
    return e;
}

QVector<FunctionDef> trainingFunctions(Database &db)
{
    QVector<FunctionDef> out;
    for (const FunctionDef &f : shownFunctions(db))
        if (f.skoleni)
            out << f;
    return out;
}

QString certificateNumber(Database &db, int osId, const QString &druh)
{
    Certificate c;
    // Empty when the person has no row for that function.
    return readCertificate(db, osId, druh, &c) ? c.prukaz : QString();
}

// data is taken by value, so defaulting the start to today does not change the caller's copy. The
// counts come from participations read back inside the transaction, after the notes are written.
TrainingOutcome confirmTrainingEvent(Database &db, int skoleniId, TrainingEventData data,
                                     const QMap<int, QString> &notes)
{
    if (!data.od.isValid())
        data.od = QDate::currentDate();
    TrainingOutcome o;
    inTransaction(db, [&] {
        db.exec(QStringLiteral("update l_skoleni set Druh=:druh, Skoleni_od=:od, Skoleni_do=:do, Skoleni_nazev=:nazev, "
                               "Skoleni_hodin=:hodin, Skoleni_poznamka=:pozn where skoleni_id=:id"),
                Params{{"druh", textOrNull(data.druh)},
                       {"od", data.od},
                       {"do", dateOrNull(data.do_)},
                       {"nazev", textOrNull(data.nazev)},
                       {"hodin", data.hodin},
                       {"pozn", textOrNull(data.poznamka)},
                       {"id", skoleniId}});
        for (auto it = notes.begin(); it != notes.end(); ++it)
            db.exec(QStringLiteral("update l_skoleni_ucast set Skoleni_poznamka1=:p where skoleni_id=:id and Os_id=:os"),
                    Params{{"p", textOrNull(it.value())}, {"id", skoleniId}, {"os", it.key()}});
        const QVector<Participant> parts = participants(db, skoleniId);
        o.participants = parts.size();
        for (const Participant &p : parts)
            o.passed += p.vyhovel ? 1 : 0;
        // With no function chosen, the event and notes are still committed, but no training dates
        // move.
        if (data.druh.isEmpty())
            return;
        for (const Participant &p : parts) {
            for (const FunctionRow &r : readFunctionRows(db, p.osId)) {
                if (r.druh != data.druh)
                    continue;
                // A participant without a row for the chosen function is counted in none of the
                // three totals.
                if (!p.vyhovel) {
                    ++o.notPassed;
                    continue;
                }
                // A stored training later than this event is kept. One on the same day is
                // overwritten, since the test is strictly later.
                if (r.skoleni.isValid() && r.skoleni > data.od) {
                    ++o.newerKept;
                    continue;
                }
                // For example, an interval of 12 sets the next training 360 days after the start.
                // An interval of 0 stores NULL.
                const QDate next = nextTrainingOfEvent(data.od, r.skoleniInterval);
                db.exec(QStringLiteral("update l_zarazeni set Skoleni=:od, skoleni_id=:id, Skoleni_plan=:plan "
                                       "where Os_id=:os and Druh=:druh"),
                        Params{{"od", data.od},
                               {"id", skoleniId},
                               {"plan", dateOrNull(next)},
                               {"os", p.osId},
                               {"druh", data.druh}});
                ++o.moved;
            }
        }
    });
    return o;
}

QVector<TrainingEventSummary> trainingEvents(Database &db, int firma1, int firma2)
{
    QVector<TrainingEventSummary> out;
    // Maps trimmed function codes to catalogue names. A code missing from the catalogue is shown
    // as the code itself.
    QHash<QString, QString> names;
    forEachRow(db, QStringLiteral("select Druh, Nazev from l_funkce"), {}, [&](Dataset &ds) {
        names.insert(ds.field(QStringLiteral("Druh"))->asString().trimmed(), ds.field(QStringLiteral("Nazev"))->asString());
    });
    // The join counts only participants whose company lies in the inclusive range. Events with no
    // such participant are not listed at all.
    forEachRow(db,
               QStringLiteral("select s.skoleni_id, s.Druh, s.Skoleni_od, s.Skoleni_do, s.Skoleni_nazev, "
                              "count(u.Os_id) as pocet, sum(case when u.vyhovel = 1 then 1 else 0 end) as vyhoveli "
                              "from l_skoleni s, l_skoleni_ucast u, l_basic b "
                              "where u.skoleni_id = s.skoleni_id and b.Os_id = u.Os_id and b.firma >= :f1 and b.firma <= :f2 "
                              "group by s.skoleni_id, s.Druh, s.Skoleni_od, s.Skoleni_do, s.Skoleni_nazev "
                              "order by s.Skoleni_od desc, s.skoleni_id desc"),
               Params{{"f1", firma1}, {"f2", firma2}}, [&](Dataset &ds) {
                   TrainingEventSummary e;
                   e.id = ds.field(QStringLiteral("skoleni_id"))->asInteger();
                   e.druh = ds.field(QStringLiteral("Druh"))->asString().trimmed();
                   e.funkce = names.value(e.druh, e.druh);
                   const tz::db::Field *od = ds.field(QStringLiteral("Skoleni_od"));
                   const tz::db::Field *d = ds.field(QStringLiteral("Skoleni_do"));
                   e.od = od->isNull() ? QDate() : od->asDate();
                   e.do_ = d->isNull() ? QDate() : d->asDate();
                   e.nazev = ds.field(QStringLiteral("Skoleni_nazev"))->asString();
                   e.participants = ds.field(QStringLiteral("pocet"))->asInteger();
                   e.passed = ds.field(QStringLiteral("vyhoveli"))->asInteger();
                   out << e;
               });
    return out;
}

QString trainingResultText(bool passed)
{
    return passed ? QStringLiteral("Vyhověl") : QStringLiteral("Nevyhověl");
}

// Example: 5 participants with 3 passed give the first line "Účastníků: 5, vyhovělo: 3". The line
// about newer trainings kept appears only when there are any.
QString trainingOutcomeText(const TrainingOutcome &o, const TrainingEventData &data)
{
    QStringList lines{QStringLiteral("Školení uloženo. Účastníků: %1, vyhovělo: %2.").arg(o.participants).arg(o.passed)};
    if (data.druh.isEmpty()) {
        lines << QStringLiteral("Není zvolena funkce: termíny školení osob se nezměnily.");
        return lines.join(QLatin1Char('\n'));
    }
    lines << QStringLiteral("Posunuto poslední a příští školení (vyhověli): %1").arg(o.moved)
          << QStringLiteral("Beze změny, zůstávají k proškolení (nevyhověli nebo se nezúčastnili): %1").arg(o.notPassed);
    if (o.newerKept > 0)
        lines << QStringLiteral("Beze změny, uložené poslední školení je novější než toto školení: %1").arg(o.newerKept);
    return lines.join(QLatin1Char('\n'));
}

} // namespace tz::per
