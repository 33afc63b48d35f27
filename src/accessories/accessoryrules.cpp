/*
 * Defines the six kinds of lifting accessory (R, L, X, S, T, J), each with its form class,
 * captions, field labels and hints, class choices, lookup flags and report names, and finds them
 * by letter or form class. Free helpers build standard picture names, copy capacities from a
 * capacity table, check inspection periods, compute next due dates, look up chain test values and
 * compute a length-based price. InspectionRecorder works on the data module's BasicView row.
 * remember() takes a snapshot of the last-inspection dates, and changed() compares against it;
 * prepareRecord, startInspection and updateNextDate write a history row and a new due date.
 * sameDayCase and makeThorough handle an inspection already stored for the same day.
 */
#include "accessoryrules.h"

#include "dates.h"
#include "rows.h"

#include <cmath>

using tz::db::Dataset;

namespace tz::acc {

namespace {

// Builds the kind table once for accessoryKinds(). R and X start from the shared component labels,
// so their component fields get captions. L, S, T and J start without them.
QVector<AccessoryKind> buildKinds()
{
    QVector<AccessoryKind> k;
    const QMap<QString, QString> components{{"ZAVES", "Závěs"}, {"RETEZ", "Řetěz"}, {"SPOJ", "Spojovací díly"},
                                            {"VAZ_HAK", "Háky"}, {"JINE_ZKRAC", "Zkracovač"}, {"JINE", "Jiné díly"}};
    const QStringList componentFields{"ZAVES", "RETEZ", "SPOJ", "VAZ_HAK", "JINE_ZKRAC", "JINE"};
    // Takes the map by value, so each kind gets its own copy with the three capacity labels added.
    // The three strings are the angle ranges shown for NOSNOST_1 to NOSNOST_3.
    auto withCapacities = [](QMap<QString, QString> m, const char *a, const char *b, const char *c) {
        m.insert("NOSNOST_1", QString::fromUtf8(a));
        m.insert("NOSNOST_2", QString::fromUtf8(b));
        m.insert("NOSNOST_3", QString::fromUtf8(c));
        return m;
    };

    AccessoryKind r;
    r.letter = "R";
    r.name = QString::fromUtf8("Řetěz");
    r.formClass = "TfVazaciRetez";
    r.mainCaption = "SESTAVA";
    r.typeHints = QStringList{"Jednopramenný řetězový úvazek", "Dvoupramenný řetězový úvazek",
                              "Třípramenný řetězový úvazek", "Čtyřpramenný řetězový úvazek",
                              "Nekonečný řetězový úvazek", "Věncový jednoduchý řetězový úvazek",
                              "Věncový dvojitý řetězový úvazek", "Jiný řetězový úvazek",
                              "Kombinovaný úvazek lano-řetěz-lano"};
    r.labels = withCapacities(components, "0 - 6°", "7 - 45°", "45 - 60°");
    r.labels.insert("PRUMER", QString::fromUtf8("Průměr řet. článku v mm"));
    r.labels.insert("DELKA", QString::fromUtf8("Délka v m"));
    r.hints.insert("JINE", QString::fromUtf8("Katalogové označení"));
    r.hints.insert("STREDISKO", QString::fromUtf8("Umístění vázacího řetězu - Středisko, popř. firma"));
    r.hints.insert("UZIVATEL", QString::fromUtf8("Jméno osoby užívající vázací prostředek"));
    // The kind's own fields come first and the six component fields are appended after them. Only
    // R and X carry component fields.
    r.fields = QStringList{"PRUMER", "DELKA", "NOSNOST_1", "NOSNOST_2", "NOSNOST_3"} + componentFields;
    r.classChoices = QStringList{"M24", "5", "8", "8S", "10", "10V"};
    r.classLabel = QString::fromUtf8("Jakostní třída");
    r.period3Choices = {36, 24, 12};
    r.thoroughLabel = QString::fromUtf8("Důkladná kontrola");
    // Lookup triggers are bit flags combined with |. L uses only show and class, and T uses show
    // and numbers.
    r.lookup = LookupOnShow | LookupOnDiameterOrClass | LookupOnNumbers;
    r.focusDiameter = true;
    r.recordOnPeriodExit = false;
    r.cardReport = "evretez";
    r.protocolReport = "revretez.pts";
    k << r;

    AccessoryKind l;
    l.letter = "L";
    l.name = "Lano";
    l.formClass = "TfVazaciLana";
    l.mainCaption = "SESTAVA";
    l.typeHints = QStringList{"Jednopramenný lanový úvazek oko-oko", "Jednopramenný lanový úvazek oko-hák",
                              "Dvoupramenný úvazek oko-hák", "Trojpramenný úvazek oko-hák", "Čtyřpramenný úvazek oko-hák",
                              "Věncový lanový úvazek jednoduchý", "Věncový lanový úvazek dvojitý", "Jiný lanový úvazek"};
    l.labels = withCapacities({}, "0 - 6°", "0 - 45°", "45 - 60°");
    l.labels.insert("PRUMER", QString::fromUtf8("Průměr lana v mm"));
    l.labels.insert("DELKA", QString::fromUtf8("Délka v m"));
    l.fields = QStringList{"PRUMER", "DELKA", "NOSNOST_1", "NOSNOST_2", "NOSNOST_3"};
    l.classChoices = QStringList{"1570", "1770"};
    l.classListOnly = true;
    l.classLabel = QString::fromUtf8("Pevnostní třída");
    l.lookup = LookupOnShow | LookupOnClass;
    l.focusDiameter = true;
    l.cardReport = "evlano";
    l.protocolReport = "revlano.pts";
    k << l;

    AccessoryKind x;
    x.letter = "X";
    x.name = "Textilie";
    x.formClass = "TfVazaciTex";
    x.mainCaption = "SESTAVA";
    x.typeHints = QStringList{"Nekonečná vinutá smyčka", "Nekonečný popruh", "Zvedací popruh s textil. oky",
                              "Zvedací popruh s kovovými oky", "Kombinovaný úvazek jednopramenný",
                              "Kombinovaný úvazek dvoupramenný", "Kombinovaný úvazek tří/čtyřpramenný",
                              "Jiný textilní úvazek"};
    x.labels = withCapacities(components, "0 - 6°", "0 - 45°", "45 - 60°");
    // Overrides the "RETEZ" caption copied from the component map, because for textiles that field
    // holds the textile.
    x.labels.insert("RETEZ", "Textilie");
    x.labels.insert("DELKA", QString::fromUtf8("Délka L1 v m"));
    x.labels.insert("MATERIAL", QString::fromUtf8("Materiál textilie"));
    x.hints.insert("DELKA", QString::fromUtf8("Užitná délka = u smyček 1/2 obvodu"));
    x.fields = QStringList{"DELKA", "NOSNOST_1", "NOSNOST_2", "NOSNOST_3", "MATERIAL"} + componentFields;
    x.classChoices = QStringList{"8", "8S", "5"};
    x.classListOnly = true;
    x.classLabel = QString::fromUtf8("Pevnost. třída kovových dílů");
    x.period3Choices = {36, 24, 12};
    x.thoroughLabel = QString::fromUtf8("Důkladná kontrola kovových dílů");
    x.cardReport = "evtextil";
    x.protocolReport = "revtextil.pts";
    k << x;

    AccessoryKind s;
    s.letter = "S";
    s.name = QString::fromUtf8("Svěrka");
    s.formClass = "TfVazaciSver";
    s.mainCaption = QString::fromUtf8("SVĚRKA");
    s.typeHints = QStringList{"Vertikální svěrka (IPN,IPUN,IPUZ)", "Horizontální svěrka (IPHTONZ, ...)",
                              "Horiz. svěrka (IPHGZ,  IPHGUZ, IPBHZ...)", "Svěrka na sudy (IPDV)", "Jiná svěrka"};
    s.labels = withCapacities({}, "0 - 15°", "15 - 45°", "45 - 90°");
    s.labels.insert("sv_sirka", QString::fromUtf8("Sv. šířka v mm"));
    s.labels.insert("JINE", QString::fromUtf8("Jiné údaje"));
    s.fields = QStringList{"sv_sirka", "NOSNOST_1", "NOSNOST_2", "NOSNOST_3", "JINE"};
    s.addCodesOnExitOnly = true;
    s.cardReport = "evsverka";
    s.protocolReport = "revsverka.pts";
    k << s;

    AccessoryKind t;
    t.letter = "T";
    t.name = "Traverza";
    t.formClass = "TfVazaciTrav";
    t.mainCaption = QString::fromUtf8("JEŘÁBOVÁ TRAVERZA, C-HÁK");
    t.typeHints = QStringList{"Jeřábová traverza", "H- traverza", "C - hák", "Jiný manipulační přípravek"};
    t.labels.insert("DELKA", QString::fromUtf8("Délka v m"));
    t.labels.insert("PRUMER", QString::fromUtf8("Hmotnost v kg"));
    t.labels.insert("NOSNOST_1", QString::fromUtf8("Nosnost v kg"));
    t.fields = QStringList{"DELKA", "PRUMER", "NOSNOST_1"};
    t.lookup = LookupOnShow | LookupOnNumbers;
    t.cardReport = "evtrav";
    t.protocolReport = "revtrav.pts";
    k << t;

    AccessoryKind j;
    j.letter = "J";
    j.name = QString::fromUtf8("Ostatní");
    j.formClass = "TfVazaciOst";
    j.mainCaption = QString::fromUtf8("JINÝ MANIPULAČNÍ PROSTŘEDEK");
    j.typeHints = QStringList{"Jeřábová váha", "Vakuový manipulátor", "Magnet", "Jiný manipulační prostředek",
                              "Vázací bod", "Jiný manipulační prostředek"};
    j.labels.insert("PRUMER", QString::fromUtf8("Hmotnost v kg"));
    j.labels.insert("NOSNOST_1", QString::fromUtf8("Nosnost v kg"));
    j.hints.insert("PRUMER", QString::fromUtf8("Vlastní hmotnost"));
    j.fields = QStringList{"PRUMER", "NOSNOST_1"};
    j.cardReport = "evmanip";
    j.protocolReport = "revmanip.pts";
    k << j;
    return k;
}

} // namespace

// The function-local static is built on the first call, and C++ makes that initialisation
// thread-safe. It lives until program exit, so the pointers returned by kindByLetter and
// kindByForm stay valid.
const QVector<AccessoryKind> &accessoryKinds()
{
    static const QVector<AccessoryKind> kinds = buildKinds();
    return kinds;
}

// Linear search over the six kinds with an exact, case-sensitive comparison. Returns nullptr when
// no kind has the letter.
const AccessoryKind *kindByLetter(const QString &letter)
{
    for (const AccessoryKind &k : accessoryKinds())
        if (k.letter == letter)
            return &k;
    return nullptr;
}

// Same as kindByLetter but matches the form class name. Returns nullptr when nothing matches.
const AccessoryKind *kindByForm(const QString &formClass)
{
    for (const AccessoryKind &k : accessoryKinds())
        if (k.formClass == formClass)
            return &k;
    return nullptr;
}

// For R, the name is the base for types 1 to 9 plus a suffix chosen by the trimmed class: "8"
// gives no suffix, "8S" or "10V" give "V", "10" gives "10", and anything else, including "M24",
// "5" or empty, gives "24". For example, type 2 with class "8S" gives "I2V". Other letters give
// prefix plus type number, so L with type 3 gives "IL3". An unknown letter or an out-of-range type
// gives an empty string.
QString standardPictureName(const QString &letter, int typ, const QString &jakTrida)
{
    if (letter == QLatin1String("R")) {
        static const char *const base[] = {"I1", "I2", "I3", "I4", "In", "IV1", "IV2", "Ij", "IL"};
        if (typ < 1 || typ > 9)
            return {};
        const QString c = jakTrida.trimmed();
        QString suffix;
        if (c == QLatin1String("8"))
            suffix.clear();
        else if (c == QLatin1String("8S") || c == QLatin1String("10V"))
            suffix = QStringLiteral("V");
        else if (c == QLatin1String("10"))
            suffix = QStringLiteral("10");
        else
            suffix = QStringLiteral("24");
        return QString::fromLatin1(base[typ - 1]) + suffix;
    }
    struct Prefix
    {
        const char *letter, *prefix;
        int count;
    };
    // Each count equals the number of type hints its kind lists in buildKinds, so a picture name
    // exists for every offered type.
    static const Prefix prefixes[] = {{"L", "IL", 8}, {"X", "Ix", 8}, {"S", "Is", 5}, {"T", "IT", 4}, {"J", "IJ", 6}};
    for (const Prefix &p : prefixes)
        if (letter == QLatin1String(p.letter))
            return typ >= 1 && typ <= p.count ? QString::fromLatin1(p.prefix) + QString::number(typ) : QString();
    return {};
}

// Works only while the record is being edited, and opens the capacity table on demand. All four
// keys TYP, JAK_TRIDA, PRUMER and DRUH must be non-null, or it returns false. The table must
// contain these four columns. The first row that matches all four keys wins: TYP is compared as an
// integer, class and DRUH as strings, and the diameter within 1e-9, so 10 and 10.0 match.
bool lookupCapacity(Dataset &nosnosti, Dataset &record)
{
    if (!record.isEditing())
        return false;
    if (!nosnosti.isOpen())
        nosnosti.open();
    const QVariant typ = record.value(QStringLiteral("TYP"));
    const QVariant trida = record.value(QStringLiteral("JAK_TRIDA"));
    const QVariant prumer = record.value(QStringLiteral("PRUMER"));
    const QVariant druh = record.value(QStringLiteral("DRUH"));
    if (typ.isNull() || trida.isNull() || prumer.isNull() || druh.isNull())
        return false;
    const tz::db::Field *ft = nosnosti.field(QStringLiteral("TYP"));
    const tz::db::Field *fc = nosnosti.field(QStringLiteral("JAK_TRIDA"));
    const tz::db::Field *fp = nosnosti.field(QStringLiteral("PRUMER"));
    const tz::db::Field *fd = nosnosti.field(QStringLiteral("DRUH"));
    const int n = nosnosti.recordCount();
    for (int i = 0; i < n; ++i) {
        if (nosnosti.value(i, ft->column()).toInt() != typ.toInt()
            || nosnosti.value(i, fc->column()).toString() != trida.toString()
            || std::abs(nosnosti.value(i, fp->column()).toDouble() - prumer.toDouble()) > 1e-9
            || nosnosti.value(i, fd->column()).toString() != druh.toString())
            continue;
        // The scan reads rows by index, but field()->value() reads the current row. The table must
        // therefore be moved to the match before the three capacities are copied.
        nosnosti.moveTo(i);
        for (const char *f : {"NOSNOST_1", "NOSNOST_2", "NOSNOST_3"})
            record.setFieldValue(QString::fromLatin1(f), nosnosti.field(QString::fromLatin1(f))->value());
        return true;
    }
    return false;
}

// An empty string means no problem, so a blank or null period passes. After trimming, "12" passes,
// while "1.5" or "abc" fail as not whole months, and "0" or "-3" fail as below one month.
QString periodProblem(const QVariant &period)
{
    if (period.isNull() || period.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    const int n = period.toString().trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("Perioda musí být celý počet měsíců.");
    if (n < 1)
        return QStringLiteral("Perioda musí být alespoň 1 měsíc.");
    return {};
}

// Returns no date for a blank or invalid period, leaving the caller's due date unchanged. The base
// date is the last inspection, else the date put into service, else today, and it is stepped
// forward by the period in months.
std::optional<QDate> nextDueDate(const QDate &last, const QDate &inService, const QVariant &period, const QDate &today)
{
    if (period.isNull() || period.toString().trimmed().isEmpty())
        return std::nullopt;
    if (!periodProblem(period).isEmpty())
        return std::nullopt;
    const QDate base = last.isValid() ? last : inService.isValid() ? inService : today;
    return tz::monthStep(base, period.toString().trimmed().toInt());
}

// The regular schedule uses the column set ending in 1 and history type "1". The thorough schedule
// below uses the set ending in 3 and type "3".
Schedule Schedule::regular()
{
    return {QStringLiteral("DAT_POSL_1"), QStringLiteral("DAT_PLAN_1"), QStringLiteral("PERIODA1"), QStringLiteral("1")};
}

Schedule Schedule::thorough()
{
    return {QStringLiteral("DAT_POSL_3"), QStringLiteral("DAT_PLAN_3"), QStringLiteral("PERIODA3"), QStringLiteral("3")};
}

// Because && binds tighter than ||, a value is read when the view is open and positioned on a row,
// or when it is being edited. Otherwise a null is stored, so a later changed() sees any entered
// date as new.
void InspectionRecorder::remember()
{
    Dataset &v = m_dm.BasicView;
    for (const Schedule &s : {Schedule::regular(), Schedule::thorough()})
        m_remembered.insert(s.last, v.isOpen() && v.recNo() >= 0 || v.isEditing() ? v.value(s.last) : QVariant());
}

// When either side is null, it counts as a change only if exactly one side is null. Otherwise the
// values are compared as dates, so two representations of the same day are equal.
bool InspectionRecorder::changed(const Schedule &s) const
{
    const QVariant now = m_dm.BasicView.value(s.last);
    const QVariant was = m_remembered.value(s.last);
    if (now.isNull() || was.isNull())
        return now.isNull() != was.isNull();
    return now.toDate() != was.toDate();
}

// Returns false outside editing. A row still being inserted is posted first and then reopened for
// editing, so later steps such as updateNextDate can keep writing to it.
bool InspectionRecorder::prepareRecord()
{
    Dataset &v = m_dm.BasicView;
    if (!v.isEditing())
        return false;
    if (v.state() == Dataset::State::Insert) {
        // the remembered dates outlive the post: the new dates are still unrecorded
        const QMap<QString, QVariant> keep = m_remembered;
        v.post();
        m_remembered = keep;
        v.edit();
    }
    return true;
}

// Appends a history row with the schedule's last date and type but does not post it; that is left
// to the caller. Storing the date in the snapshot makes changed() false for this schedule
// afterwards.
void InspectionRecorder::startInspection(Dataset &history, const Schedule &s)
{
    Dataset &v = m_dm.BasicView;
    const QVariant date = v.value(s.last);
    if (!history.isOpen())
        history.open();
    history.append();
    history.setFieldValue(QStringLiteral("DATUM"), date);
    history.setFieldValue(QStringLiteral("TYPREVIZE"), s.type);
    m_remembered.insert(s.last, date);
}

// An invalid period throws tz::db::Error carrying the period message. A blank period returns
// without touching the next date. The view enters editing only when a date is actually written.
void InspectionRecorder::updateNextDate(const Schedule &s)
{
    Dataset &v = m_dm.BasicView;
    const QVariant period = v.value(s.period);
    const QString problem = periodProblem(period);
    if (!problem.isEmpty())
        throw tz::db::Error(problem);
    const auto next = nextDueDate(v.value(s.last).toDate(), v.value(QStringLiteral("DAT_PROVOZ")).toDate(), period,
                                  m_dm.today());
    if (!next)
        return;
    if (!v.isEditing())
        v.edit();
    v.setFieldValue(s.next, *next);
}

// Needs a positioned or edited row with a PORADI. The newest stored date for this item, kind and
// inspection type is accepted either as a QDate or as text parsed with tz::parseDate. It is
// returned only when it is later than the current last date or when that date is empty.
std::optional<QDate> InspectionRecorder::newerStoredInspection(const Schedule &s) const
{
    Dataset &v = m_dm.BasicView;
    if (!(v.isOpen() && v.recNo() >= 0) && !v.isEditing())
        return std::nullopt;
    const QVariant poradi = v.value(QStringLiteral("PORADI"));
    if (poradi.isNull())
        return std::nullopt;
    const QVariant newest = m_dm.db()->scalar(
        QStringLiteral("select max(DATUM) from revize where PORADI = :poradi and DRUH = :druh and TYPREVIZE = :typ"),
        tz::db::Params{{"poradi", poradi}, {"druh", v.value(QStringLiteral("DRUH"))}, {"typ", s.type}});
    const QDate stored = newest.typeId() == QMetaType::QDate ? newest.toDate() : tz::parseDate(newest.toString());
    if (!stored.isValid())
        return std::nullopt;
    const QDate last = v.value(s.last).toDate();
    if (last.isValid() && stored <= last)
        return std::nullopt;
    return stored;
}

// Stores the date in the snapshot so it is not treated as a new, unrecorded inspection. Then it
// recomputes the next date, which can throw after the last date has already been set.
void InspectionRecorder::adoptLastDate(const Schedule &s, const QDate &date)
{
    Dataset &v = m_dm.BasicView;
    if (!v.isEditing())
        v.edit();
    v.setFieldValue(s.last, date);
    m_remembered.insert(s.last, date);
    updateNextDate(s);
}

namespace {

QString inspectionName(const QString &type)
{
    if (type == Schedule::regular().type)
        return QStringLiteral("pravidelná prohlídka");
    if (type == Schedule::thorough().type)
        return QStringLiteral("důkladná prohlídka");
    return QStringLiteral("prohlídka typu „%1“").arg(type);
}

// Joins the trimmed result and performer in parentheses. For example, result " OK " with an empty
// performer gives " (výsledek OK)"; when both are blank it returns an empty string.
QString storedDetails(const StoredInspection &st)
{
    QStringList parts;
    if (!st.vysledek.trimmed().isEmpty())
        parts << QStringLiteral("výsledek %1").arg(st.vysledek.trimmed());
    if (!st.provedl.trimmed().isEmpty())
        parts << QStringLiteral("provedl %1").arg(st.provedl.trimmed());
    return parts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(parts.join(QStringLiteral(", ")));
}

} // namespace

// Returns the default case when the last date is invalid, PORADI is null, or no history row exists
// on that day. If several rows share the day, each callback overwrites the stored fields, so the
// last row read decides. The case depends on the stored type against this schedule: same type,
// regular covered by a stored thorough, stored regular to be turned into thorough, or any other
// pairing.
SameDayCase InspectionRecorder::sameDayCase(const Schedule &s) const
{
    SameDayCase c;
    Dataset &v = m_dm.BasicView;
    const QDate date = v.value(s.last).toDate();
    const QVariant poradi = v.value(QStringLiteral("PORADI"));
    if (!date.isValid() || poradi.isNull())
        return c;
    bool found = false;
    // Each row found overwrites c.stored; found only records that at least one row exists.
    tz::db::forEachRow(*m_dm.db(),
                       QStringLiteral("select TYPREVIZE, VYSLEDEK, PROVEDL from revize "
                                      "where PORADI = :poradi and DRUH = :druh and DATUM = :datum"),
                       tz::db::Params{{"poradi", poradi}, {"druh", v.value(QStringLiteral("DRUH"))}, {"datum", date}},
                       [&](Dataset &ds) {
                           found = true;
                           c.stored.datum = date;
                           c.stored.type = ds.field(QStringLiteral("TYPREVIZE"))->asString().trimmed();
                           c.stored.vysledek = ds.field(QStringLiteral("VYSLEDEK"))->asString();
                           c.stored.provedl = ds.field(QStringLiteral("PROVEDL"))->asString();
                       });
    if (!found)
        return c;
    const QString day = tz::formatDate(date);
    const QString stored = inspectionName(c.stored.type) + storedDetails(c.stored);
    const QString head = QStringLiteral("Dne %1 je u tohoto prostředku už zapsána %2. Dvě prohlídky téhož dne "
                                        "zapsat nelze.")
                             .arg(day, stored);
    const bool regular = s.type == Schedule::regular().type;
    if (c.stored.type == s.type) {
        c.kind = SameDay::SameType;
        c.text = QStringLiteral("%1\n\nDatum se převezme jako poslední %2 a vypočítá se příští termín; "
                                "zapsaná prohlídka zůstává, jak je.")
                     .arg(head, regular ? QStringLiteral("prohlídka") : QStringLiteral("důkladná prohlídka"));
    } else if (regular && c.stored.type == Schedule::thorough().type) {
        c.kind = SameDay::CoveredByThorough;
        c.text = QStringLiteral("%1\n\nDůkladná prohlídka zahrnuje i pravidelnou: datum se převezme jako poslední "
                                "prohlídka a vypočítá se příští termín, další prohlídka se nezapisuje.")
                     .arg(head);
    } else if (!regular && c.stored.type == Schedule::regular().type) {
        c.kind = SameDay::RegularIntoThorough;
        c.text = QStringLiteral("%1\n\nDůkladná prohlídka zahrnuje i pravidelnou. Změnit zapsanou pravidelnou "
                                "prohlídku ze dne %2 na důkladnou? Poslední a příští termín se posune u důkladné "
                                "i u pravidelné prohlídky.")
                     .arg(head, day);
    } else {
        c.kind = SameDay::OtherType;
        c.text = QStringLiteral("%1\n\nDatum se nepřevezme; zapsanou prohlídku lze upravit v průběhu revizí.")
                     .arg(head);
    }
    return c;
}

// Changes every history row of this item and day to the thorough type, then takes the date as the
// last thorough inspection. The regular last date moves to it only when that date is empty or not
// later, so a newer regular inspection keeps its date.
void InspectionRecorder::makeThorough(const QDate &date)
{
    Dataset &v = m_dm.BasicView;
    m_dm.db()->exec(QStringLiteral("update revize set TYPREVIZE = :typ "
                                   "where PORADI = :poradi and DRUH = :druh and DATUM = :datum"),
                    tz::db::Params{{"typ", Schedule::thorough().type},
                                   {"poradi", v.value(QStringLiteral("PORADI"))},
                                   {"druh", v.value(QStringLiteral("DRUH"))},
                                   {"datum", date}});
    adoptLastDate(Schedule::thorough(), date);
    const QDate regular = v.value(Schedule::regular().last).toDate();
    if (!regular.isValid() || regular <= date)
        adoptLastDate(Schedule::regular(), date);
}

// Puts back the snapshot value. If remember() never stored one, the field gets a null QVariant.
void InspectionRecorder::restoreLastDate(const Schedule &s)
{
    Dataset &v = m_dm.BasicView;
    if (!v.isEditing())
        v.edit();
    v.setFieldValue(s.last, m_remembered.value(s.last));
}

// The diameter must equal one of the eight table entries; any other value returns the default
// TestValues untouched. For example, with diameter 10 the index is 3 and proud5 is 290. A hook
// adds thickness 37 and current 990. A master link with 1 or 2 legs adds 18 and 460, and with more
// legs 26 and 680.
TestValues testValues(int prumer, bool hasHook, bool hasMasterLink, int legs)
{
    static const int diam[] = {4, 6, 8, 10, 13, 16, 18, 22};
    static const int proud5[] = {115, 170, 230, 290, 380, 470, 530, 660};
    static const int tl4[] = {13, 22, 29, 37, 45, 54, 56, 60};
    static const int pr4[] = {330, 570, 760, 990, 1200, 1300, 1320, 1400};
    static const int tl1Few[] = {8, 13, 16, 18, 22, 26, 32, 36};
    static const int pr1Few[] = {230, 330, 410, 460, 570, 680, 850, 960};
    static const int tl1More[] = {10, 18, 22, 26, 32, 36, 45, 51};
    static const int pr1More[] = {250, 460, 570, 680, 850, 960, 1200, 1300};
    TestValues v;
    int i = 0;
    while (i < 8 && diam[i] != prumer)
        ++i;
    if (i == 8)
        return v;
    v.proud5 = proud5[i];
    if (hasHook) {
        v.tloustka4 = tl4[i];
        v.proud4 = pr4[i];
    }
    if (hasMasterLink) {
        const bool few = legs == 1 || legs == 2;
        v.tloustka1 = few ? tl1Few[i] : tl1More[i];
        v.proud1 = few ? pr1Few[i] : pr1More[i];
    }
    return v;
}

// do2 covers up to 2 m, and dalsi is added for each started metre beyond that, counted in rounded
// tenths. For 2.0 m, t is 0, so n is 0 and the price is do2. For 3.0 m, t is 10 and n is 1. For
// 3.1 m, t is 11 and n is 2. For 4.1 m, t is 21 and n is 3.
int partnerPrice(double do2, double dalsi, double delka)
{
    // whole tenths of a metre, so that 3.1 m and 4.1 m count alike
    const long long t = std::llround(delka * 10.0) - 20;
    // (t + 9) / 10 rounds the tenths up to whole metres. Lengths of 2 m or less give no extra
    // metres, and the sum is rounded to the nearest whole number.
    const long long n = t > 0 ? (t + 9) / 10 : 0;
    return int(std::llround(do2 + dalsi * double(n)));
}

} // namespace tz::acc
