#include "massinspection.h"

#include "accessoryrules.h"
#include "dates.h"
#include "inspectionresult.h"

using tz::db::Dataset;
using tz::db::Error;
using tz::db::Params;

namespace tz::acc {

namespace {

constexpr int kLastYear = 9999;

QVariant textOrNull(const QString &s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

QString MassOutcome::summary() const
{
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
        return d.isValid() || v.isNull() ? d : tz::parseDate(v.toString());
    };
    // the list's day (the planning page's date)
    QDate day = asDate(plan.param(QStringLiteral("_Datum")));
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
        const bool hasThorough = !kind || !kind->period3Choices.isEmpty();
        const DueCheck due = dueCheck(dateAt(i, plan1), hasThorough ? dateAt(i, plan3) : QDate(), day);
        r.dueType = due.type;
        r.dueDate = due.date;
        r.type = due.type;
        rows << r;
    }
    return rows;
}

QString describe(const MassRow &row)
{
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
    for (const QString &p : {dateProblem(date), firmaProblem(firma), provedlProblem(provedl)})
        if (!p.isEmpty())
            throw Error(p);
    MassOutcome out;
    for (const MassRow &row : rows) {
        if (row.poradi == 0 && row.druh.isEmpty())
            continue;
        QString reason;
        try {
            reason = recordOne(row, date, firma, provedl);
        } catch (const Error &e) {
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

QString MassInspection::recordOne(const MassRow &row, const QDate &date, const QString &firma, const QString &provedl)
{
    tz::db::Database &db = *m_dm.db();
    const int resultWidth = width(QStringLiteral("VYSLEDEK"));
    if (row.result.trimmed().size() > resultWidth)
        return QStringLiteral("výsledek smí mít nejvýše %1 znaků").arg(resultWidth);
    const bool thorough = row.type.trimmed() != QLatin1String("1");
    if (thorough) {
        const AccessoryKind *kind = kindByLetter(row.druh);
        if (kind && kind->period3Choices.isEmpty())
            return QStringLiteral("druh %1 nemá důkladnou prohlídku").arg(kind->name.toLower());
    }
    const Params key{{"poradi", row.poradi}, {"druh", row.druh}};

    tz::db::Transaction tx(db, true);
    if (db.backend() == tz::db::Database::Backend::PostgreSQL)
        db.exec(QStringLiteral("select PORADI from basic where PORADI = :poradi and DRUH = :druh for update"), key);
    Dataset item(&db, QStringLiteral("massInspectionItem"));
    item.setSql(QStringLiteral("select PERIODA1, PERIODA3 from basic where PORADI = :poradi and DRUH = :druh"));
    item.setParam(QStringLiteral("poradi"), row.poradi);
    item.setParam(QStringLiteral("druh"), row.druh);
    item.open();
    if (item.isEmpty())
        return QStringLiteral("prostředek již v evidenci není");
    const QMap<QString, QVariant> periods{{QStringLiteral("PERIODA1"), item.field(QStringLiteral("PERIODA1"))->value()},
                                          {QStringLiteral("PERIODA3"), item.field(QStringLiteral("PERIODA3"))->value()}};
    item.close();
    const Params sameDay{{"poradi", row.poradi}, {"druh", row.druh}, {"datum", date}};
    if (db.scalar(QStringLiteral("select count(*) from revize where PORADI = :poradi and DRUH = :druh and DATUM = :datum"),
                  sameDay)
            .toInt()
        > 0)
        return QStringLiteral("revize ze dne %1 je u prostředku již zapsána").arg(formatDate(date));

    // the schedules this inspection moves: a thorough one includes the regular one
    QVector<Schedule> moved{Schedule::regular()};
    if (thorough)
        moved.prepend(Schedule::thorough());
    QStringList sets;
    Params values = key;
    for (const Schedule &s : moved) {
        const QVariant period = periods.value(s.period);
        const QString problem = periodProblem(period);
        if (!problem.isEmpty())
            return QStringLiteral("%1 (%2)")
                .arg(problem, s.type == QLatin1String("1") ? QStringLiteral("jednoletá revize") : QStringLiteral("tříletá revize"));
        sets << QStringLiteral("%1 = :%1").arg(s.last);
        values.set(s.last, date);
        // an empty period keeps the next date as it is
        if (const auto next = nextDueDate(date, QDate(), period, date)) {
            if (!next->isValid() || next->year() > kLastYear)
                return QStringLiteral("příští termín by padl až za rok %1").arg(kLastYear);
            sets << QStringLiteral("%1 = :%1").arg(s.next);
            values.set(s.next, *next);
        }
    }
    sets << QStringLiteral("Datum_akt = :akt");
    values.set(QStringLiteral("akt"), m_dm.today());

    db.exec(QStringLiteral("insert into revize (PORADI, DRUH, DATUM, TYPREVIZE, VYSLEDEK, PROVEDL, Firma) "
                           "values (:poradi, :druh, :datum, :typ, :vysledek, :provedl, :firma)"),
            Params{{"poradi", row.poradi},
                   {"druh", row.druh},
                   {"datum", date},
                   {"typ", thorough ? QStringLiteral("3") : QStringLiteral("1")},
                   {"vysledek", textOrNull(row.result)},
                   {"provedl", textOrNull(provedl)},
                   {"firma", textOrNull(firma)}});
    db.exec(QStringLiteral("update basic set %1 where PORADI = :poradi and DRUH = :druh").arg(sets.join(QStringLiteral(", "))),
            values);
    tx.commit();
    return {};
}

} // namespace tz::acc
