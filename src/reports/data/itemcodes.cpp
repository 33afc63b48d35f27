/*
 * Builds and reads the codes printed on item labels for two registers, which tableOf maps to their
 * own item table, key, number column and kind table. labelItems walks every row of a list, reloads
 * each item from its table by key and turns it into label texts; LabelRun::run puts those texts
 * into an in-memory source for a label report and hands it to the caller's action. A code joins an
 * item's number and company with " | ", and parseItemCode splits a scanned code back at the first
 * bar. findItemsByCode looks a scanned number up in both registers and narrows the matches by
 * company.
 */
#include "itemcodes.h"

#include "dataset.h"
#include "datasource.h"
#include "dates.h"
#include "folders.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

using tz::db::Dataset;

namespace tz {

namespace {

// parseItemCode splits at a bare '|' and trims, so the spaces around the bar are not needed when
// reading.
const QString kSeparator = QStringLiteral(" | ");

struct RegisterTable
{
    const char *table;
    const char *key;
    const char *evid;
    const char *kinds;   // the kind table
};

RegisterTable tableOf(CodeRegister r)
{
    // Only Accessories maps to the basic tables; any other register value maps to the zz tables,
    // whose column names differ in case.
    return r == CodeRegister::Accessories ? RegisterTable{"basic", "PORADI", "EVID_C", "druhy"}
                                          : RegisterTable{"zz_basic", "Poradi", "Evid_C", "zz_druhy"};
}

QHash<QString, QString> kindNames(tz::db::TDM &dm, const char *table)
{
    // The whole kind table is read once per call so each label's kind is a hash lookup rather than
    // a query; a duplicate code keeps the last name read.
    QHash<QString, QString> names;
    Dataset q(dm.db(), QStringLiteral("StitkyDruhy"));
    q.setSql(QStringLiteral("Select Druh, Nazev from %1").arg(QLatin1String(table)));
    q.open();
    for (q.first(); !q.eof(); q.next())
        names.insert(paperText(q, "Druh"), paperText(q, "Nazev"));
    return names;
}

// The earliest of the next dates given.
QString earliest(const Dataset &row, std::initializer_list<const char *> fields)
{
    QDate best;
    for (const char *f : fields) {
        // Invalid or null dates are skipped; of two valid dates the earlier wins, and with none
        // the result is an empty text.
        const QDate d = row.value(QString::fromLatin1(f)).toDate();
        if (d.isValid() && (!best.isValid() || d < best))
            best = d;
    }
    return best.isValid() ? tz::formatDate(best) : QString();
}

QString number(double v)
{
    QLocale czech(QLocale::Czech);
    // Gives a decimal comma, no group separator and the shortest digits: 1500 gives "1500", 2.5
    // gives "2,5".
    czech.setNumberOptions(QLocale::OmitGroupSeparator);
    return czech.toString(v, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString registerCode(CodeRegister r)
{
    return r == CodeRegister::Accessories ? QStringLiteral("vp") : QStringLiteral("zz");
}

QString registerTitle(CodeRegister r)
{
    return r == CodeRegister::Accessories ? QStringLiteral("vázací prostředek") : QStringLiteral("zdvihací zařízení");
}

QString itemCodeText(const QString &evid, const QString &company)
{
    // Both parts are trimmed, so an empty company still leaves the number followed by " | ".
    return evid.trimmed() + kSeparator + company.trimmed();
}

ScannedCode parseItemCode(const QString &scanned)
{
    ScannedCode c;
    const QString s = scanned.trimmed();
    // Only the first bar splits, so "A12 | X | Y" gives number "A12" and company "X | Y"; a code
    // without a bar is all number with an empty company.
    const int at = s.indexOf(QLatin1Char('|'));
    if (at < 0) {
        c.evid = s;
        return c;
    }
    c.evid = s.left(at).trimmed();
    c.company = s.mid(at + 1).trimmed();
    return c;
}

std::vector<LabelItem> labelItems(tz::db::TDM &dm, Dataset &list, CodeRegister r)
{
    std::vector<LabelItem> out;
    // An unopened or empty list gives no labels and the list is not moved.
    if (!list.isOpen() || list.isEmpty())
        return out;
    const RegisterTable t = tableOf(r);
    const QHash<QString, QString> kinds = kindNames(dm, t.kinds);
    // the items as they are stored now, whatever columns the list shows
    Dataset items(dm.db(), QStringLiteral("StitkyPolozky"));
    items.setSql(QStringLiteral("Select * from %1 where %2=:id").arg(QLatin1String(t.table), QLatin1String(t.key)));
    // Company lines are cached per Firma id so companyLine runs once per company; a null Firma
    // reads as 0.
    QHash<int, QString> companies;
    // The loop moves the caller's list through every row, so its record number is saved here and
    // restored before returning.
    const int back = list.recNo();
    for (list.first(); !list.eof(); list.next()) {
        // The query is closed before the parameter changes so each open runs for the current key;
        // an item no longer stored is skipped.
        items.close();
        items.setParam(QStringLiteral("id"), list.value(QString::fromLatin1(t.key)));
        items.open();
        if (items.isEmpty())
            continue;
        LabelItem l;
        l.evid = paperText(items, t.evid);
        const QString kind = kinds.value(paperText(items, "Druh"));
        const int firma = items.value(QStringLiteral("Firma")).toInt();
        if (!companies.contains(firma))
            companies.insert(firma, companyLine(dm, items.value(QStringLiteral("Firma"))));
        l.company = companies.value(firma);
        if (r == CodeRegister::Accessories) {
            const QString popis = paperText(items, "POPIS");
            l.kind = tz::rep::joinNonEmpty({kind, popis}, QStringLiteral(", "));
            const QVariant n = items.value(QStringLiteral("NOSNOST_1"));
            // A null capacity stays empty rather than reading "0 kg".
            l.capacity = n.isNull() ? QString() : number(n.toDouble()) + QStringLiteral(" kg");
            l.nextDate = earliest(items, {"DAT_PLAN_1", "DAT_PLAN_3"});
        } else {
            l.kind = tz::rep::joinNonEmpty({kind, paperText(items, "Typ_Zar")}, QStringLiteral(", "));
            l.capacity = paperText(items, "Zakl_nosnost");
            const QVariant n = items.value(QStringLiteral("Max_nosnost"));
            // The numeric maximum is used only when the basic capacity text is empty.
            if (l.capacity.isEmpty() && !n.isNull())
                l.capacity = number(n.toDouble()) + QStringLiteral(" kg");
            l.nextDate = earliest(items, {"Next_Revize", "Next_Inspekce", "Next_RevZk", "Next_zamereni", "Next_Elektrorev"});
        }
        out.push_back(l);
    }
    list.moveTo(back);
    return out;
}

tz::rep::TSestError LabelRun::run(const std::vector<LabelItem> &items, const Action &action)
{
    m_problem.clear();
    // Both members are set before any return, so after an empty list the caller can still read the
    // definition and the message.
    m_definition = QStringLiteral("stitky.pts");
    if (items.empty()) {
        m_problem = QStringLiteral("Seznam neobsahuje žádnou položku, pro kterou by se tiskl štítek.");
        return tz::rep::seJina;
    }
    using C = tz::rep::MemoryDataSource::Column;
    // The order of these columns must match the order of the values added to each row below.
    tz::rep::MemoryDataSource source({C{QStringLiteral("EVID_C"), tz::rep::SourceFieldType::String, QStringLiteral("Evidenční číslo")},
                                      C{QStringLiteral("DRUH"), tz::rep::SourceFieldType::String, QStringLiteral("Druh")},
                                      C{QStringLiteral("NOSNOST"), tz::rep::SourceFieldType::String, QStringLiteral("Nosnost")},
                                      C{QStringLiteral("PRISTI"), tz::rep::SourceFieldType::String, QStringLiteral("Příští revize")},
                                      C{QStringLiteral("FIRMA"), tz::rep::SourceFieldType::String, QStringLiteral("Firma")}});
    for (const LabelItem &l : items)
        source.addRow({l.evid, l.kind, l.capacity, l.nextDate, l.company});
    tz::rep::TSestava rep;
    rep.setReportDirIgnore(false);
    // The definition is found through reportFolder from the program folder, with the report
    // directory honoured.
    rep.setReportDir(tz::reportFolder(m_programFolder, m_definition));
    rep.setReportName(m_definition);
    rep.Popis = QStringLiteral("Štítky");
    // source lives on this stack frame, so action must finish with rep before run returns.
    rep.dataSource = &source;
    return action(rep);
}

std::vector<CodeMatch> findItemsByCode(tz::db::TDM &dm, const QString &scanned)
{
    std::vector<CodeMatch> all;
    const ScannedCode code = parseItemCode(scanned);
    // A scan with an empty number matches nothing and runs no query.
    if (code.evid.isEmpty())
        return all;
    for (CodeRegister r : {CodeRegister::Accessories, CodeRegister::Equipment}) {
        const RegisterTable t = tableOf(r);
        Dataset q(dm.db(), QStringLiteral("KodPolozky"));
        // Each register's numbered items are all read and compared in code, case-insensitively,
        // against the scanned number.
        q.setSql(QStringLiteral("Select %1, %2, Firma from %3 where %2 is not null order by %1")
                     .arg(QLatin1String(t.key), QLatin1String(t.evid), QLatin1String(t.table)));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString evid = paperText(q, t.evid);
            if (evid.compare(code.evid, Qt::CaseInsensitive) != 0)
                continue;
            all.push_back({r, q.value(QString::fromLatin1(t.key)).toInt(), evid,
                           companyLine(dm, q.value(QStringLiteral("Firma")))});
        }
    }
    // Narrowing happens only with several matches and a scanned company; if none has that company,
    // all matches are returned. Two items numbered A12 and a scan "A12 | X" with one of them from
    // X give that one.
    if (all.size() > 1 && !code.company.isEmpty()) {
        std::vector<CodeMatch> same;
        for (const CodeMatch &m : all)
            if (m.company.compare(code.company, Qt::CaseInsensitive) == 0)
                same.push_back(m);
        if (!same.empty())
            return same;
    }
    return all;
}

} // namespace tz
