/*
 * Supplies the fixed tables and lookups behind a construction record's form: one ordered list of
 * field descriptors (column name, Czech label, hint, tag) and one list of inspection schedules,
 * each naming a last-date, next-date and interval column. constructionLabel searches both tables
 * to turn a column name into display text. craneChoices and personChoices query the database for
 * the rows whose firma lies in an inclusive range and turn them into sorted or disambiguated pick
 * lists. unknownPersonText gives display text for a person id.
 */
#include "constructionrules.h"

#include "dataset.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace tz::ok {

namespace {

// Builds one ConstructionField: the column name is read as Latin-1, while the label and hint are
// read as UTF-8 because they carry Czech diacritics. The hint defaults to empty and the tag to 0.
ConstructionField f(Group g, const char *field, const char *label, const char *hint = "", int tag = 0)
{
    return {g, QString::fromLatin1(field), QString::fromUtf8(label), QString::fromUtf8(hint), tag};
}

} // namespace

const QVector<ConstructionField> &constructionFields()
{
    using G = Group;
    // A function-local static is built once on first use and returned by reference, so callers can
    // rely on a stable table order. Only some entries set a nonzero tag.
    static const QVector<ConstructionField> fields = {
        f(G::Identification, "Evid_C", "Evidenční číslo", "Evidenční číslo OK"),
        f(G::Identification, "Invent_C", "Inventární číslo"),
        f(G::Identification, "Vyr_C", "Výrobní číslo", "Výrobní číslo OK"),
        f(G::Identification, "C_Dokumentace", "Č. dokumentace", "Číslo nebo označení dokumentace k OK"),
        f(G::Identification, "Rok_vyroby", "Rok výroby", "Rok výroby OK"),
        f(G::Identification, "Oznaceni", "Označení OK", "Označení OK (např. OK jeřábové dráhy)"),
        f(G::Identification, "Vyrobce", "Výrobce", "", 3),
        f(G::Identification, "Dodavatel", "Dodavatel", "", 4),
        f(G::Dimensions, "DelkaDrahy", "Délka OK", "Délka konstrukce v m"),
        f(G::Dimensions, "PojizdenaDelka", "Pojížděná délka", "Pojížděná délka JD"),
        f(G::Dimensions, "Rozpeti", "Rozpětí", "Rozpětí JD v m"),
        f(G::Dimensions, "Vyska", "Výška", "Výška hlavy kolejnice nad podlahou haly v m"),
        f(G::Dimensions, "Pocetvetvi", "Počet větví", "Počet větví, ze kterých sestává JD"),
        f(G::Dimensions, "TypNosniku", "Typ nosníku", "Typ nosníku (např. I 400)"),
        f(G::Dimensions, "RozmerKolejnice", "Rozměr kolejnice", "Rozměr kolejnice v mm (např. 55x55)"),
        f(G::Dimensions, "Spojeni", "Druh spojení OK"),
        f(G::Cranes, "Jeraby", "Provozované jeřáby", "Evidenční čísla provozovaných jeřábů (např. Z123, Z124, Z125)"),
        f(G::Cranes, "J1", "Provozovaný jeřáb 1"),
        f(G::Cranes, "J2", "Provozovaný jeřáb 2"),
        f(G::Cranes, "J3", "Provozovaný jeřáb 3"),
        f(G::Cranes, "J4", "Provozovaný jeřáb 4"),
        f(G::Placement, "Provozovatel", "Majitel zařízení", "", 7),
        f(G::Placement, "Provoz", "Provoz", "", 8),
        f(G::Placement, "Umisteni1", "Umístění 1", "", 5),
        f(G::Placement, "Umisteni2", "Umístění 2", "", 6),
        f(G::Placement, "Udrzba", "Údržba", "", 9),
        f(G::Persons, "RevTechnik", "Revizní technik"),
        f(G::Persons, "ProvTechnik", "Provozní technik"),
        f(G::Persons, "PoverOsoba", "Pověřená osoba"),
    };
    return fields;
}

// Column names match case-insensitively. Plain fields are searched first, then the schedule
// columns, which get a suffix; for example, "dat_prev" yields "Preventivní – poslední". An unknown
// name yields an empty string.
QString constructionLabel(const QString &field)
{
    for (const ConstructionField &c : constructionFields())
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.label;
    for (const ConstructionSchedule &s : constructionSchedules()) {
        if (s.last.compare(field, Qt::CaseInsensitive) == 0)
            return s.title + QStringLiteral(" – poslední");
        if (s.next.compare(field, Qt::CaseInsensitive) == 0)
            return s.title + QStringLiteral(" – příští");
        if (s.interval.compare(field, Qt::CaseInsensitive) == 0)
            return s.title + QStringLiteral(" – interval");
    }
    return {};
}

QStringList craneChoices(tz::db::Database &db, int firma1, int firma2)
{
    tz::db::Dataset q(&db, QStringLiteral("Jeraby"));
    // The range bounds are inclusive, so passing the same value for both selects a single firma.
    q.setSql(QStringLiteral("select distinct evid_c from zz_basic where firma>=:f1 and firma<=:f2 and evid_c is not null"));
    q.setParam(QStringLiteral("f1"), firma1);
    q.setParam(QStringLiteral("f2"), firma2);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        // the construction keeps a crane's evidence number as it is ("MJ-01")
        const QString v = q.value(QStringLiteral("evid_c")).toString().trimmed();
        // SQL distinct runs before trimming, so values such as "Z1 " and "Z1" collapse only here.
        if (!v.isEmpty() && !out.contains(v))
            out << v;
    }
    // Czech collation in numeric mode orders digit runs by value, so "Z9" sorts before "Z10", and
    // accented letters sort in Czech order.
    QCollator c(QLocale(QLocale::Czech));
    c.setNumericMode(true);
    std::sort(out.begin(), out.end(), [&c](const QString &a, const QString &b) { return c.compare(a, b) < 0; });
    return out;
}

QStringList jointKinds()
{
    // Fixed choices offered for the joint-kind field "Spojeni".
    return {QStringLiteral("svařovaná"), QStringLiteral("šroubovaná"), QStringLiteral("nýtovaná")};
}

const QVector<ConstructionSchedule> &constructionSchedules()
{
    // Each entry gives a title, the last, next and interval column names, a hint, and a number (12
    // or 60) that equals the maximum months stated in its hint.
    static const QVector<ConstructionSchedule> s = {
        {QStringLiteral("Preventivní"), QStringLiteral("Dat_prev"), QStringLiteral("Next_prev"), QStringLiteral("Int_prev"),
         QStringLiteral("Interval provádění prohlídky dle ČSN 73 26 01 a) (max. 12 měs.)"), 12},
        {QStringLiteral("Podrobná"), QStringLiteral("Dat_podrobna"), QStringLiteral("Next_podrobna"),
         QStringLiteral("Int_podrobna"), QStringLiteral("Interval provádění prohlídky dle ČSN 73 26 01 b) (max. 60 měs.)"), 60},
    };
    return s;
}

// Works in two passes. The first pass stores each row as "surname<TAB>first" and counts how often
// each surname occurs. The second pass keeps the first name only where the surname repeats. For
// example, two Nováks become "Novák Jan" and "Novák Petr", while a lone Svoboda becomes just
// "Svoboda". Output follows the SQL order.
QVector<PersonChoice> personChoices(tz::db::Database &db, int firma1, int firma2)
{
    tz::db::Dataset q(&db, QStringLiteral("OKOsoby"));
    q.setSql(QStringLiteral("select Os_id, Prijmeni, Jmeno from l_basic where firma>=:f1 and firma<=:f2 "
                            "order by Prijmeni, Jmeno, Os_id"));
    q.setParam(QStringLiteral("f1"), firma1);
    q.setParam(QStringLiteral("f2"), firma2);
    q.open();
    QVector<PersonChoice> out;
    QHash<QString, int> surnames;
    for (q.first(); !q.eof(); q.next()) {
        PersonChoice c;
        c.osId = q.value(QStringLiteral("Os_id")).toInt();
        c.text = q.value(QStringLiteral("Prijmeni")).toString().trimmed();
        const QString first = q.value(QStringLiteral("Jmeno")).toString().trimmed();
        // Rows with an empty first name still count toward the surname total, so they can cause
        // other rows with that surname to keep their first names.
        ++surnames[c.text];
        if (!first.isEmpty())
            c.text += QLatin1Char('\t') + first;   // kept only where surnames repeat
        out << c;
    }
    for (PersonChoice &c : out) {
        const int tab = c.text.indexOf(QLatin1Char('\t'));
        // Entries without a tab already hold only the surname and stay as they are.
        if (tab < 0)
            continue;
        const QString surname = c.text.left(tab);
        c.text = surnames.value(surname) > 1 ? surname + QLatin1Char(' ') + c.text.mid(tab + 1) : surname;
    }
    q.close();
    return out;
}

QString unknownPersonText(tz::db::Database &db, int osId)
{
    // The surname is used when the query returns a valid, non-blank value. Otherwise the text
    // falls back to the numeric id, for example "osoba č. 42".
    const QVariant name = db.scalar(QStringLiteral("select Prijmeni from l_basic where Os_id=:k"), tz::db::Params{{"k", osId}});
    if (name.isValid() && !name.toString().trimmed().isEmpty())
        return name.toString().trimmed();
    return QStringLiteral("osoba č. %1").arg(osId);
}

} // namespace tz::ok
