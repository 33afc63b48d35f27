/*
 * Records one inspection for each of many accessories at once, and builds the rows to offer from a
 * plan dataset. rowsOfDueList turns each plan row into a MassRow whose type is the check due on
 * the list's day. MassInspection::record checks the shared date and names once, then hands each
 * row to recordAccessoryInspection and collects the written and skipped rows in a MassOutcome.
 * recordAccessoryInspection works inside one transaction: it validates a single inspection, treats
 * a known submission key as already done, inserts the revize row and moves the last and next dates
 * in basic.
 */
#include "massinspection.h"

#include "accessoryrules.h"
#include "dates.h"
#include "inspectionresult.h"
#include "submissions.h"

#include <tuple>

using tz::db::Dataset;
using tz::db::Error;
using tz::db::Params;

namespace tz::acc {

namespace {

// The highest year allowed for an inspection date and for any next due date.
constexpr int kLastYear = 9999;

QVariant textOrNull(const QString &s)
{
    const QString t = s.trimmed();
    // Blank or whitespace-only text becomes a null value, so it is stored as SQL null rather than
    // an empty string.
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

QString MassOutcome::summary() const
{
    // For example, 4 written and 1 skipped gives "Zapsáno revizí: 4", "Vynecháno: 1" and one
    // indented line with the row's description and reason.
    QStringList lines{QStringLiteral("Zapsáno revizí: %1").arg(inspected)};
    if (!skipped.isEmpty()) {
        lines << QStringLiteral("Vynecháno: %1").arg(skipped.size());
        for (const MassSkip &s : skipped)
            lines << QStringLiteral("  %1 – %2").arg(describe(s.row), s.reason);
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList massResults()
{
    return {massResultWord(InspectionResult::Passed), massResultWord(InspectionResult::Failed),
            massResultWord(InspectionResult::Repaired)};
}

DueCheck dueCheck(const QDate &nextRegular, const QDate &nextThorough, const QDate &day)
{
    // The thorough check wins only when its date is valid and not after day; otherwise the regular
    // check is returned with nextRegular, even if that date is invalid. For example, on day 10 a
    // thorough date of day 10 gives thorough, and a date of day 11 gives regular.
    if (nextThorough.isValid() && nextThorough <= day)
        return {Schedule::thorough().type, nextThorough};
    return {Schedule::regular().type, nextRegular};
}

QString checkName(const QString &type)
{
    if (type == Schedule::thorough().type)
        return QStringLiteral("důkladná");
    if (type == Schedule::regular().type)
        return QStringLiteral("pravidelná");
    // A type that is neither schedule's is returned unchanged.
    return type;
}

QVector<MassRow> rowsOfDueList(Dataset &plan)
{
    QVector<MassRow> rows;
    if (!plan.isOpen())
        return rows;
    const tz::db::Field *poradi = plan.field(QStringLiteral("poradi"));
    const tz::db::Field *druh = plan.field(QStringLiteral("DRUH"));
    const tz::db::Field *evid = plan.field(QStringLiteral("EVID_C"));
    const tz::db::Field *popis = plan.field(QStringLiteral("POPIS"));
    const tz::db::Field *plan1 = plan.field(QStringLiteral("DAT_PLAN_1"));
    const tz::db::Field *plan3 = plan.field(QStringLiteral("DAT_PLAN_3"));
    auto asDate = [](const QVariant &v) {
        const QDate d = v.toDate();
        // A value that already is a date, or is null, is used as it is. Anything else, such as
        // text, goes through parseDate.
        return d.isValid() || v.isNull() ? d : tz::parseDate(v.toString());
    };
    // the list's day (the planning page's date)
    QDate day = asDate(plan.param(QStringLiteral("_Datum")));
    // A missing or unparseable _Datum falls back to today.
    if (!day.isValid())
        day = QDate::currentDate();
    auto dateAt = [&](int row, const tz::db::Field *f) { return asDate(plan.value(row, f->column())); };
    const int n = plan.recordCount();
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        MassRow r;
        r.poradi = plan.value(i, poradi->column()).toInt();
        r.druh = plan.value(i, druh->column()).toString().trimmed();
        r.evidC = plan.value(i, evid->column()).toString().trimmed();
        r.popis = plan.value(i, popis->column()).toString().trimmed();
        // a kind without thorough checks is due for its regular one only
        const AccessoryKind *kind = kindByLetter(r.druh);
        // An unknown letter (null kind) counts as having thorough checks. A known kind without
        // period3Choices gets an invalid thorough date, so dueCheck picks the regular check.
        const bool hasThorough = !kind || !kind->period3Choices.isEmpty();
        const DueCheck due = dueCheck(dateAt(i, plan1), hasThorough ? dateAt(i, plan3) : QDate(), day);
        r.dueType = due.type;
        r.dueDate = due.date;
        // type starts equal to the due type; it is the field that record later reads.
        r.type = due.type;
        rows << r;
    }
    return rows;
}

QString describe(const MassRow &row)
{
    // The evidence number is preferred, else the sequence number; a description is added in
    // parentheses.
    QString s = row.evidC.isEmpty() ? QStringLiteral("pořadové č. %1").arg(row.poradi)
                                    : QStringLiteral("evid. č. %1").arg(row.evidC);
    if (!row.popis.isEmpty())
        s += QStringLiteral(" (%1)").arg(row.popis);
    return s;
}

int MassInspection::width(const QString &column) const
{
    const tz::db::TableInfo *t = m_dm.db()->table(QStringLiteral("revize"));
    const tz::db::ColumnInfo *c = t ? t->column(column) : nullptr;
    // The column width comes from the revize table's metadata. It falls back to 30 when the table
    // or column is unknown or the size is not positive.
    return c && c->size > 0 ? c->size : 30;
}

QString MassInspection::dateProblem(const QDate &date) const
{
    if (!date.isValid())
        return QStringLiteral("Datum revize není platné datum; zadejte je jako den.měsíc.rok, např. 15.1.2006.");
    if (date.year() < 1 || date.year() > kLastYear)
        return QStringLiteral("Datum revize musí ležet v letech 1 až %1.").arg(kLastYear);
    return {};
}

QString MassInspection::firmaProblem(const QString &firma) const
{
    const int w = width(QStringLiteral("Firma"));
    // Trimmed length is compared, e.g. with width 30 a 31-character name gives "(zadáno 31)".
    if (firma.trimmed().size() > w)
        return QStringLiteral("Provedl - Firma smí mít nejvýše %1 znaků (zadáno %2).").arg(w).arg(firma.trimmed().size());
    return {};
}

QString MassInspection::provedlProblem(const QString &provedl) const
{
    const int w = width(QStringLiteral("PROVEDL"));
    if (provedl.trimmed().size() > w)
        return QStringLiteral("Provedl - Jméno smí mít nejvýše %1 znaků (zadáno %2).").arg(w).arg(provedl.trimmed().size());
    return {};
}

MassOutcome MassInspection::record(const QVector<MassRow> &rows, const QDate &date, const QString &firma,
                                   const QString &provedl)
{
    // All three checks run before any row is written, and the first non-empty message is thrown,
    // so bad shared input writes nothing.
    for (const QString &p : {dateProblem(date), firmaProblem(firma), provedlProblem(provedl)})
        if (!p.isEmpty())
            throw Error(p);
    MassOutcome out;
    for (const MassRow &row : rows) {
        // Rows with neither a sequence number nor a kind are skipped without being counted.
        if (row.poradi == 0 && row.druh.isEmpty())
            continue;
        QString reason;
        try {
            AccessoryInspection in;
            in.poradi = row.poradi;
            in.druh = row.druh;
            in.datum = date;
            // Any type other than "1" is recorded as thorough.
            in.type = row.type.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("3");
            in.result = row.result;
            in.firma = firma;
            in.provedl = provedl;
            // Each row succeeds or fails on its own. A refusal's text becomes the skip reason, and
            // later rows are still tried.
            reason = recordAccessoryInspection(*m_dm.db(), in, m_dm.today()).problem;
        } catch (const Error &e) {
            // A key violation means the same day's inspection already exists, so it gets the same
            // message as the explicit same-day check.
            reason = e.isKeyViolation()
                ? QStringLiteral("revize ze dne %1 je u prostředku již zapsána").arg(formatDate(date))
                : e.userText();
        }
        if (reason.isEmpty())
            ++out.inspected;
        else
            out.skipped.push_back({row, reason});
    }
    return out;
}

AccessoryInspectionOutcome recordAccessoryInspection(tz::db::Database &db, const AccessoryInspection &in, const QDate &today)
{
    // A refusal carries its reason and false; the default outcome, with an empty reason, means
    // written.
    auto refuse = [](const QString &why) { return AccessoryInspectionOutcome{why, false}; };
    auto widthOf = [&db](const QString &column) {
        const tz::db::TableInfo *t = db.table(QStringLiteral("revize"));
        const tz::db::ColumnInfo *c = t ? t->column(column) : nullptr;
        return c && c->size > 0 ? c->size : 30;
    };
    // Input checks run before the transaction is opened.
    if (!in.datum.isValid() || in.datum.year() < 1 || in.datum.year() > kLastYear)
        return refuse(QStringLiteral("datum revize není platné"));
    for (const auto &[column, value, label] :
         {std::tuple{QStringLiteral("VYSLEDEK"), in.result, QStringLiteral("výsledek")},
          std::tuple{QStringLiteral("PROVEDL"), in.provedl, QStringLiteral("jméno toho, kdo revizi provedl,")},
          std::tuple{QStringLiteral("Firma"), in.firma, QStringLiteral("firma, která revizi provedla,")}}) {
        const int w = widthOf(column);
        if (value.trimmed().size() > w)
            return refuse(QStringLiteral("%1 smí mít nejvýše %2 znaků").arg(label).arg(w));
    }
    const QString type = in.type.trimmed();
    if (type != QLatin1String("1") && type != QLatin1String("3"))
        return refuse(QStringLiteral("typ revize musí být 1 (pravidelná) nebo 3 (důkladná)"));
    const bool thorough = type == QLatin1String("3");
    if (thorough) {
        const AccessoryKind *kind = kindByLetter(in.druh);
        // An unknown kind is not refused here; only a known kind without thorough periods is.
        if (kind && kind->period3Choices.isEmpty())
            return refuse(QStringLiteral("druh %1 nemá důkladnou prohlídku").arg(kind->name.toLower()));
    }
    // The key is optional, but when given it must have the form of a submission key.
    if (!in.key.isEmpty() && !tz::db::isSubmissionKey(in.key.trimmed()))
        return refuse(QStringLiteral("klíč záznamu není platný identifikátor (UUID)"));
    const Params key{{"poradi", in.poradi}, {"druh", in.druh}};

    // Any return after this point before commit() leaves without committing.
    tz::db::Transaction tx(db, true);
    if (!in.key.isEmpty())
        if (const auto earlier = tz::db::findSubmission(db, in.key)) {
            if (earlier->registr != QLatin1String("vp") || earlier->poradi != in.poradi || earlier->druh != in.druh)
                return refuse(QStringLiteral("klíč záznamu patří jinému záznamu"));
            tx.commit();
            return AccessoryInspectionOutcome{QString(), true};
        }
    // On PostgreSQL, FOR UPDATE locks the accessory's basic row, so concurrent recordings for the
    // same accessory wait for this transaction.
    if (db.backend() == tz::db::Database::Backend::PostgreSQL)
        db.exec(QStringLiteral("select PORADI from basic where PORADI = :poradi and DRUH = :druh for update"), key);
    Dataset item(&db, QStringLiteral("accessoryInspectionItem"));
    item.setSql(QStringLiteral("select PERIODA1, PERIODA3 from basic where PORADI = :poradi and DRUH = :druh"));
    item.setParam(QStringLiteral("poradi"), in.poradi);
    item.setParam(QStringLiteral("druh"), in.druh);
    item.open();
    if (item.isEmpty())
        return refuse(QStringLiteral("prostředek již v evidenci není"));
    // The periods are copied out before the dataset is closed.
    const QMap<QString, QVariant> periods{{QStringLiteral("PERIODA1"), item.field(QStringLiteral("PERIODA1"))->value()},
                                          {QStringLiteral("PERIODA3"), item.field(QStringLiteral("PERIODA3"))->value()}};
    item.close();
    const Params sameDay{{"poradi", in.poradi}, {"druh", in.druh}, {"datum", in.datum}};
    if (db.scalar(QStringLiteral("select count(*) from revize where PORADI = :poradi and DRUH = :druh and DATUM = :datum"),
                  sameDay)
            .toInt()
        > 0)
        return refuse(QStringLiteral("revize ze dne %1 je u prostředku již zapsána").arg(formatDate(in.datum)));

    // the schedules this inspection moves: a thorough one includes the regular one
    QVector<Schedule> moved{Schedule::regular()};
    if (thorough)
        moved.prepend(Schedule::thorough());
    QStringList sets;
    Params values = key;
    for (const Schedule &s : moved) {
        const QVariant period = periods.value(s.period);
        // A period that periodProblem rejects refuses the whole inspection, naming the schedule.
        const QString problem = periodProblem(period);
        if (!problem.isEmpty())
            return refuse(QStringLiteral("%1 (%2)")
                              .arg(problem, s.type == QLatin1String("1") ? QStringLiteral("jednoletá revize")
                                                                         : QStringLiteral("tříletá revize")));
        sets << QStringLiteral("%1 = :%1").arg(s.last);
        values.set(s.last, in.datum);
        // an empty period keeps the next date as it is
        if (const auto next = nextDueDate(in.datum, QDate(), period, in.datum)) {
            if (!next->isValid() || next->year() > kLastYear)
                return refuse(QStringLiteral("příští termín by padl až za rok %1").arg(kLastYear));
            sets << QStringLiteral("%1 = :%1").arg(s.next);
            values.set(s.next, *next);
        }
    }
    // Datum_akt is always set to today, whichever schedules moved.
    sets << QStringLiteral("Datum_akt = :akt");
    values.set(QStringLiteral("akt"), today);

    db.exec(QStringLiteral("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma, poznamka1) "
                           "values (:poradi, :druh, :datum, :typ, :vysledek, :provedl, :firma, :pozn)"),
            Params{{"poradi", in.poradi},
                   {"druh", in.druh},
                   {"datum", in.datum},
                   {"typ", thorough ? QStringLiteral("3") : QStringLiteral("1")},
                   {"vysledek", textOrNull(in.result)},
                   {"provedl", textOrNull(in.provedl)},
                   {"firma", textOrNull(in.firma)},
                   {"pozn", textOrNull(in.poznamka)}});
    // field names come from the fixed schedules above
    db.exec(QStringLiteral("update basic set %1 where PORADI = :poradi and DRUH = :druh").arg(sets.join(QStringLiteral(", "))),
            values);
    // The key is stored in the same transaction as the writes, so a later call finds it only if
    // this commit succeeds.
    if (!in.key.isEmpty())
        tz::db::storeSubmission(db, in.key, tz::db::Submission{QStringLiteral("vp"), in.poradi, in.druh, in.datum, 0}, today);
    tx.commit();
    return {};
}

} // namespace tz::acc
