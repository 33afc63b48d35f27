/*
 * Reads and writes the semicolon-separated exchange files of the registers. exportList writes a
 * marker and header of field names, then one '#' record per row and, for V# files, the '$'
 * inspection records of each row. importFile reads such a file through exchangeLines and
 * splitExchangeLine and groups every record with the inspections after it. It checks every line
 * before anything is stored, then Importer stores group after group, each in its own transaction.
 * importSiblingFile feeds fixed-column files through the same Importer. Importer keeps the user's
 * answers and the companies it resolved for the whole file.
 */
#include "exchange.h"
#include "savefile.h"

#include "accessoryrules.h"
#include "codepage.h"
#include "textencoding.h"
#include "dates.h"
#include "db.h"
#include "mainstate.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

using tz::db::Dataset;
using tz::db::Error;
using tz::db::Field;
using tz::db::FieldType;
using tz::db::Params;

namespace tz::app {

namespace {

// The text of a value as the file holds it: dates d.m.yyyy, numbers with a
// decimal comma, booleans True/False, empty for nothing.
QString fileText(const Field &f)
{
    const QVariant v = f.value();
    if (v.isNull() || !v.isValid())
        return {};
    if (f.type() == FieldType::Float)
        return Field::textOf(v, f.type(), true);
    return Field::textOf(v, f.type(), false);
}

bool exported(const Field &f)
{
    // Graphic, Blob and calculated fields are left out both on export and when an import sets
    // fields, so headers and records agree on their columns.
    return f.type() != FieldType::Graphic && f.type() != FieldType::Blob && !f.isCalculated();
}

QString headerOf(const QString &marker, const Dataset &ds)
{
    QString line = marker;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (exported(*ds.fieldAt(i)))
            line += ds.fieldAt(i)->name() + QLatin1Char(';');
    // Each name is followed by ';' and the line ends with '#'. For example, marker "V#" with
    // fields A and B gives "V#A;B;#".
    return line + QLatin1Char('#');
}

QString recordOf(const QString &open, const QString &close, const Dataset &ds)
{
    QString line = open;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (exported(*ds.fieldAt(i)))
            line += exchangeValue(fileText(*ds.fieldAt(i))) + QLatin1Char(';');
    // Values pass through exchangeValue. For example, values 1 and x;y between '#' markers give
    // #1;"x;y";#.
    return line + close;
}

// Names of a header line, the closing marker left out.
QStringList headerNames(const QString &line, int start)
{
    // "A;B;#" splits into A, B and #; the last piece is the closing marker and is dropped.
    QStringList names = splitExchangeLine(line, start);
    if (!names.isEmpty())
        names.removeLast();
    for (QString &n : names)
        n = n.trimmed();
    return names;
}

// The value of a record for a header name (upper case compared); nullopt
// when the header has no such name.
std::optional<QString> valueOf(const QStringList &names, const QStringList &values, const QString &name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i < values.size() ? values[i] : QString();
    return std::nullopt;
}

// Sets every field of the editing row whose name the header holds, except
// the keys; a value that does not convert raises Error naming the field.
void setFields(Dataset &ds, const QStringList &names, const QStringList &values, const QStringList &except)
{
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field *f = ds.fieldAt(i);
        if (!exported(*f))
            continue;
        // Excepted names are compared without letter case, so "PORADI" also skips a field named
        // Poradi.
        bool skip = false;
        for (const QString &e : except)
            skip = skip || f->name().compare(e, Qt::CaseInsensitive) == 0;
        if (skip)
            continue;
        // Only fields whose names the header carries are set; any other field keeps what the row
        // already holds.
        if (const auto v = valueOf(names, values, f->name())) {
            if (f->type() == FieldType::Boolean) {
                // only the values a check box stands for
                static const QStringList accepted{"", "0", "1", "true", "false", "ano", "ne"};
                // The check runs on the trimmed, lower-cased text, so " True " passes, while "yes"
                // raises Error before anything is set.
                if (!accepted.contains(v->trimmed().toLower()))
                    throw Error(QStringLiteral("\"%1\" není logická hodnota (pole %2); platí True nebo False.")
                                    .arg(*v, f->name()));
            }
            f->setValue(*v);
        }
    }
}

QString readFileText(const QString &path)
{
    // An exchange file of a whole register is a few megabytes at most.
    constexpr qint64 limit = 64 * 1024 * 1024;
    QByteArray bytes;
    QString cause;
    // An unreadable file, or one above the limit, raises ExchangeError with the cause that
    // readWholeFile reports.
    if (!tz::readWholeFile(path, limit, &bytes, &cause))
        throw ExchangeError(QStringLiteral("Soubor %1 nelze otevřít: %2.").arg(QFileInfo(path).absoluteFilePath(), cause));
    // Windows-1250 as this program writes it, or UTF-8 as another editor saved it
    return tz::decodeText(bytes);
}

// One accessory (or equipment) record with the inspection records after it.
struct Group
{
    int line = 0;               // 1-based line of the record
    QStringList values;
    QVector<std::pair<int, QStringList>> inspections;   // line, values
    QStringList inspectionNames;                        // the header in force for them
};

// Stores the parsed groups through the data module's datasets. It carries state from group to
// group: the single company question, the overwrite-for-all answer, the cache of resolved
// companies, the firms read once, and the current line that error reports name.
class Importer
{
public:
    Importer(tz::db::TDM &dm, const ImportQuestions &q) : m_dm(dm), m_q(q) {}

    // The company a new row goes to; nullopt: leave it out (counted).
    std::optional<int> companyFor(const QStringList &names, const QStringList &values, ImportResult &r)
    {
        // A company chosen in the window (1 to 998) takes every row, and the file's company is not
        // looked at.
        const int selected = m_dm.selectedCompany();
        if (selected >= 1 && selected <= 998)
            return selected;
        const auto [name, ico] = fileCompany(names, values);
        if (name.isEmpty()) {
            // Records naming no company ask the question once per import. The answer, or nullopt
            // when there is no callback, serves every later such record.
            if (!m_asked) {
                m_asked = true;
                if (m_q.company)
                    m_askedCompany = m_q.company();
            }
            return m_askedCompany;
        }
        // The key is the case-folded name plus the IČO, so "ACME" and "Acme" with the same IČO
        // resolve once. A company that is refused or missing is cached as nullopt and not asked
        // about again.
        const QString key = name.toCaseFolded() + QLatin1Char('\n') + ico;
        if (const auto it = m_companies.constFind(key); it != m_companies.constEnd())
            return *it;
        std::optional<int> found = storedCompany(name, ico);
        if (!found) {
            if (m_q.createCompany && m_q.createCompany(name, ico)) {
                found = createCompany(name, ico);
                r.companiesCreated << name;
            } else {
                r.companiesSkipped << name;
            }
        }
        m_companies.insert(key, found);
        return found;
    }

    // The company a record of the file names: its name and IČO. A file
    // written from the evidence list holds the name in "Firma" and this
    // installation's number in "Firma_1"; a lone "Firma" holding a number is
    // a number of the other installation and names nothing.
    static std::pair<QString, QString> fileCompany(const QStringList &names, const QStringList &values)
    {
        QString name = valueOf(names, values, QStringLiteral("Firma")).value_or(QString()).trimmed();
        // Without a Firma_1 column, a Firma that parses as an integer, e.g. "12", is cleared, and
        // the record then names no company.
        if (!valueOf(names, values, QStringLiteral("Firma_1"))) {
            bool number = false;
            name.toInt(&number);
            if (number)
                name.clear();
        }
        QString ico;
        // When both columns are present, IČO is read second and wins.
        for (const char *n : {"Ico", "IČO"})
            if (const auto v = valueOf(names, values, QString::fromUtf8(n)))
                ico = v->trimmed();
        return {name, ico};
    }

    // This evidence's company of a name (letter case aside) and IČO: where
    // the file and the company both carry an IČO they must agree, and an
    // equal IČO is preferred; the lowest number among equals. Without a
    // company of that name, a company with the file's IČO.
    std::optional<int> storedCompany(const QString &name, const QString &ico)
    {
        // The firms are read once per importer; createCompany appends to the list, so companies
        // created earlier in the file are found later.
        if (!m_firmsRead) {
            Dataset firms(m_dm.db(), QStringLiteral("ImportFirmy"));
            firms.setSql(QStringLiteral("select PCFir, Firma, Ico from firmy order by PCFir"));
            firms.open();
            for (firms.first(); !firms.eof(); firms.next())
                m_firms.push_back({firms.value(QStringLiteral("PCFir")).toInt(),
                                   firms.value(QStringLiteral("Firma")).toString().trimmed(),
                                   firms.value(QStringLiteral("Ico")).toString().trimmed()});
            m_firmsRead = true;
        }
        std::optional<int> sameName, sameIco;
        for (const Firm &f : std::as_const(m_firms)) {
            // An equal name with an equal IČO returns at once. An equal name where either side
            // lacks an IČO is kept as the first found; the list is ordered by PCFir, so that is
            // the lowest number. A different name with the file's IČO is the fallback. For
            // example, file "Acme"/123 against firms 3 Acme/– and 5 Other/123 gives 3.
            const bool icoEqual = !ico.isEmpty() && f.ico == ico;
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                if (icoEqual)
                    return f.number;
                if ((ico.isEmpty() || f.ico.isEmpty()) && !sameName)
                    sameName = f.number;
            } else if (icoEqual && !sameIco) {
                sameIco = f.number;
            }
        }
        return sameName ? sameName : sameIco;
    }

    // A new company of the file's name and IČO, in a transaction of its own.
    int createCompany(const QString &name, const QString &ico)
    {
        Dataset &firms = m_dm.Firmy;
        if (!firms.isOpen())
            firms.open();
        // The transaction is committed only after the new number is read. An exception cancels the
        // append and leaves the transaction uncommitted.
        tz::db::Transaction tx(*m_dm.db(), true);
        try {
            firms.append();
            firms.setFieldValue(QStringLiteral("Firma"), name);
            if (!ico.isEmpty())
                firms.setFieldValue(QStringLiteral("Ico"), ico);
            // The number the append produced is checked before post, because a company must fall
            // in 1..998, the range a selected company may take.
            if (firms.field(QStringLiteral("PCFir"))->asInteger() > 998)
                throw Error(QStringLiteral("Firmu %1 nelze založit: čísla firem 1 až 998 jsou obsazena.").arg(name));
            firms.post();
        } catch (...) {
            if (firms.isEditing())
                firms.cancel();
            throw;
        }
        const int number = firms.field(QStringLiteral("PCFir"))->asInteger();
        tx.commit();
        // Caching the new firm lets a later record with the same name find it without reading
        // firmy again.
        m_firms.push_back({number, name, ico});
        return number;
    }

    void accessory(const Group &g, const QStringList &names, ImportResult &r)
    {
        tz::db::Database &db = *m_dm.db();
        // A record without a company is counted as skipped, and nothing of it is stored, its
        // inspections included.
        const auto company = companyFor(names, g.values, r);
        if (!company) {
            ++r.skipped;
            return;
        }
        const QString evid = valueOf(names, g.values, QStringLiteral("EVID_C")).value_or(QString()).trimmed();
        const QString typ = valueOf(names, g.values, QStringLiteral("TYP")).value_or(QString()).trimmed();
        const QString druh = valueOf(names, g.values, QStringLiteral("DRUH")).value_or(QString()).trimmed();
        // what the card would refuse is refused here too
        if (accessoryFormClass(druh).isEmpty())
            throw Error(QStringLiteral("Neznámý druh vázacího prostředku \"%1\".").arg(druh));
        // Both periods are checked before the transaction opens, so a bad period stops the import
        // with no partial row.
        for (const char *period : {"PERIODA1", "PERIODA3"}) {
            const QString name = QString::fromLatin1(period);
            if (const auto v = valueOf(names, g.values, name)) {
                const QString problem = tz::acc::periodProblem(*v);
                if (!problem.isEmpty())
                    throw Error(QStringLiteral("%1 (pole %2: \"%3\")").arg(problem, name, *v));
            }
        }
        Dataset &set = m_dm.BasicView;
        if (!set.isOpen())
            set.open();
        // The record and all its inspections share this transaction, committed after the last
        // inspection. An Error in any of them leaves it uncommitted and ends the import at that
        // line.
        tz::db::Transaction tx(db, true);
        QVariant existing;
        bool typOk = false;
        const int typNumber = typ.toInt(&typOk);
        // Duplicates are looked for only when there is an evidence number and TYP is an integer;
        // otherwise the record is appended as new.
        if (!evid.isEmpty() && typOk) {
            // the same accessory: kind, evidence number and type, in the company it goes to
            const QVariant found = db.scalar(QStringLiteral("select PORADI from basic where DRUH=:d and EVID_C=:e and "
                                                            "TYP=:t and Firma=:f"),
                                             Params{{"d", druh}, {"e", evid}, {"t", typNumber}, {"f", *company}});
            if (found.isValid() && !found.isNull()) {
                const QString kindName =
                    db.scalar(QStringLiteral("select NAZEV from druhy where DRUH=:d"), Params{{"d", druh}}).toString().trimmed();
                const QString question = QStringLiteral("Prostředek s evidenčním číslem %1  %2%3 je již v evidenci. Přepsat?")
                                             .arg(typ, evid, kindName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(kindName));
                // Until a for-all answer is given, each duplicate is asked about. A for-all Yes
                // overwrites every later duplicate silently, while a for-all No appends them. With
                // no callback and no for-all answer, the duplicate is appended.
                if (!m_overwriteAll && m_q.overwrite) {
                    const OverwriteAnswer a = m_q.overwrite(question);
                    if (a.forAll)
                        m_overwriteAll = a.yes;
                    if (a.yes)
                        existing = found;
                } else if (m_overwriteAll.value_or(false)) {
                    existing = found;
                }
            }
        }
        try {
            if (existing.isValid()) {
                // Refreshed first so that a row posted earlier in this import can be located by
                // PORADI.
                set.refresh();
                if (!set.locate(QStringLiteral("PORADI"), existing))
                    throw Error(QStringLiteral("Prostředek %1 nebyl nalezen.").arg(evid));
                set.edit();
            } else {
                set.append();
            }
            // PORADI and FIRMA are excepted so that the file's key and company number never
            // overwrite the row's; the resolved company is set next.
            setFields(set, names, g.values, {QStringLiteral("PORADI"), QStringLiteral("FIRMA")});
            set.setFieldValue(QStringLiteral("Firma"), *company);
            set.post();
        } catch (...) {
            if (set.isEditing())
                set.cancel();
            throw;
        }
        // The posted row's PORADI and DRUH become the keys of its inspections.
        const QVariant poradi = set.field(QStringLiteral("PORADI"))->value();
        const QVariant kind = set.field(QStringLiteral("DRUH"))->value();
        for (const auto &[line, values] : g.inspections) {
            // m_line follows each inspection so an error names that inspection's line; afterwards
            // it returns to the record's line.
            m_line = line;
            inspection(poradi, kind, g.inspectionNames, values, r);
        }
        m_line = g.line;
        tx.commit();
        existing.isValid() ? ++r.updated : ++r.imported;
    }

    void inspection(const QVariant &poradi, const QVariant &druh, const QStringList &names, const QStringList &values,
                    ImportResult &r)
    {
        Dataset ins(m_dm.db(), QStringLiteral("ImportRevize"));
        ins.setSql(QStringLiteral("select * from revize where PORADI=:poradi and DRUH=:druh"));
        ins.setParam(QStringLiteral("poradi"), poradi);
        ins.setParam(QStringLiteral("druh"), druh);
        ins.open();
        // the same day stored already: updated, not added twice
        const Field *datum = ins.field(QStringLiteral("DATUM"));
        const auto text = valueOf(names, values, QStringLiteral("DATUM"));
        // Without DATUM in the header, no stored inspection is looked for and the inspection is
        // appended.
        const QVariant day = text ? datum->convert(*text) : QVariant();
        const bool stored = day.isValid() && !day.isNull() && ins.locate(QStringLiteral("DATUM"), day);
        if (stored)
            ins.edit();
        else
            ins.append();
        setFields(ins, names, values, {QStringLiteral("PORADI"), QStringLiteral("DRUH")});
        // The keys are set after setFields so the file's own PORADI and DRUH never apply.
        ins.setFieldValue(QStringLiteral("PORADI"), poradi);
        ins.setFieldValue(QStringLiteral("DRUH"), druh);
        ins.post();
        stored ? ++r.inspectionsUpdated : ++r.inspections;
    }

    void equipment(const Group &g, const QStringList &names, ImportResult &r)
    {
        const auto company = companyFor(names, g.values, r);
        if (!company) {
            ++r.skipped;
            return;
        }
        // Only a Druh the header carries is checked. An unknown one stops the import before this
        // record is stored.
        if (const auto druh = valueOf(names, g.values, QStringLiteral("Druh")); druh && equipmentFormClass(druh->trimmed()).isEmpty())
            throw Error(QStringLiteral("Neznámý druh zdvihacího zařízení \"%1\".").arg(druh->trimmed()));
        Dataset &set = m_dm.ZZBasicView;
        if (!set.isOpen())
            set.open();
        // Equipment is never matched against stored rows; every record is appended.
        tz::db::Transaction tx(*m_dm.db(), true);
        try {
            set.append();
            setFields(set, names, g.values, {QStringLiteral("Poradi"), QStringLiteral("Firma")});
            set.setFieldValue(QStringLiteral("Firma"), *company);
            set.post();
        } catch (...) {
            if (set.isEditing())
                set.cancel();
            throw;
        }
        tx.commit();
        ++r.imported;
    }

    int line() const { return m_line; }
    void setLine(int l) { m_line = l; }

private:
    struct Firm
    {
        int number;
        QString name, ico;
    };
    tz::db::TDM &m_dm;
    const ImportQuestions &m_q;
    bool m_asked = false;
    std::optional<int> m_askedCompany;
    std::optional<bool> m_overwriteAll;              // the "for all" answer once given
    QHash<QString, std::optional<int>> m_companies;  // the file's companies as resolved
    // All firms of the evidence, read on first need, then extended by createCompany.
    QVector<Firm> m_firms;
    bool m_firmsRead = false;
    int m_line = 0;
};

// A record line must hold a value for every name of its header and end with
// its closing marker; anything else is a cut or damaged file, refused before
// anything is stored.
void checkComplete(const QString &file, int line, const QStringList &values, int names, const QString &close)
{
    // Without a closing marker only the count matters. With one, the last value must equal it and
    // is not counted. For example, 3 names and A;B;C;# give 4 pieces, a count of 3, and the line
    // is closed.
    const bool closed = close.isEmpty() || (!values.isEmpty() && values.last().trimmed() == close);
    const int count = int(values.size()) - (close.isEmpty() ? 0 : 1);
    if (closed && count == names)
        return;
    throw ExchangeError(QStringLiteral("Soubor %1, řádek %2: neúplný záznam (%3 hodnot z %4%5). Soubor je zřejmě useknutý "
                                       "nebo poškozený; import se neprovede.")
                            .arg(file)
                            .arg(line)
                            .arg(count)
                            .arg(names)
                            .arg(closed ? QString() : QStringLiteral(", chybí ukončení záznamu")));
}

// A company selected for every row must be one of this evidence.
void checkSelectedCompany(tz::db::TDM &dm)
{
    const int selected = dm.selectedCompany();
    if (selected < 1 || selected > 998)
        return;
    if (dm.db()->scalar(QStringLiteral("select count(*) from firmy where PCFir=:p"), Params{{"p", selected}}).toInt() == 0)
        throw ExchangeError(QStringLiteral("Firma číslo %1 není v evidenci. Import se neprovede.").arg(selected));
}

void refreshLists(tz::db::TDM &dm)
{
    // Open lists are refreshed so they show the rows the import stored.
    for (Dataset *d : {&dm.Basic, &dm.BasicView, &dm.ZZ_Basic, &dm.ZZBasicView, &dm.Firmy, &dm.ListFirmy})
        if (d->isOpen())
            d->refresh();
}

} // namespace

QString exchangeValue(const QString &text)
{
    // Only values holding ';', '"', CR or LF are quoted, with inner quotes doubled: a"b;c becomes
    // "a""b;c".
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A quote opens a quoted value only at a value's start, and only once per value. A doubled quote
// inside stands for one quote, and text after the closing quote is kept as it is. The last piece
// is always added, so "a;" gives a and an empty value.
QStringList splitExchangeLine(const QString &line, int start)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    bool wasQuoted = false;
    for (int i = qMax(0, start); i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"') && cur.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            wasQuoted = false;
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Splits at CR, LF or CRLF, but not inside a quoted value, so a value holding a line break stays
// in its record. A value starts after '#', '$' or ';', as in splitExchangeLine. Empty lines inside
// the text are kept; only a last empty piece is not added.
QStringList exchangeLines(const QString &text)
{
    QStringList lines;
    QString cur;
    bool quoted = false;
    bool atValueStart = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            lines << cur;
            cur.clear();
            atValueStart = true;
            continue;
        }
        cur += c;
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                    cur += text[++i];
                else
                    quoted = false;
            }
        } else if (c == QLatin1Char('"') && atValueStart) {
            quoted = true;
        }
        // a value starts after the marker's "#" or "$" and after each ";"
        atValueStart = !quoted && (c == QLatin1Char(';') || c == QLatin1Char('#') || c == QLatin1Char('$'));
    }
    if (!cur.isEmpty())
        lines << cur;
    return lines;
}

ExportResult exportList(tz::db::TDM &dm, Dataset &list, const QString &registerName, const QString &path)
{
    const QStringList regs = MainState::registerNames();
    const int reg = int(regs.indexOf(registerName));
    // The register at index 4 is refused before anything is read or written.
    if (reg == 4)
        throw ExchangeError(QStringLiteral("Export osobních ochranných prostředků proti pádu zatím nemá obsah. "
                                           "Export se neprovede."));
    if (reg < 0)
        throw ExchangeError(QStringLiteral("Neznámá evidence: %1").arg(registerName));
    if (!list.isOpen() || list.isEmpty())
        throw ExchangeError(QStringLiteral("Nejsou vybrána žádná data pro export.\nExport se neprovede!"));
    QString marker;
    switch (reg) {
    case 0: marker = QStringLiteral("V#"); break;
    case 1: marker = QStringLiteral("Z#"); break;
    // The list L_Basic1 is written under its own marker, L1#.
    case 2: marker = &list == &dm.L_Basic1 ? QStringLiteral("L1#") : QStringLiteral("L#"); break;
    default: marker = QStringLiteral("O#"); break;
    }
    QStringList lines{headerOf(marker, list)};
    ExportResult res;
    // The current row is remembered and moved back to after the walk.
    const int back = list.recNo();
    Dataset history(dm.db(), QStringLiteral("ExportRevize"));
    history.setSql(QStringLiteral("select * from revize where PORADI=:poradi and DRUH=:druh order by DATUM"));
    if (reg == 0) {
        // the inspection header from the table's fields
        history.setParam(QStringLiteral("poradi"), -1);
        history.setParam(QStringLiteral("druh"), QString());
        history.open();
        lines << headerOf(QStringLiteral("$#"), history);
    }
    for (list.first(); !list.eof(); list.next()) {
        lines << recordOf(QStringLiteral("#"), QStringLiteral("#"), list);
        ++res.records;
        if (reg != 0)
            continue;
        history.close();
        history.setParam(QStringLiteral("poradi"), list.value(QStringLiteral("PORADI")));
        history.setParam(QStringLiteral("druh"), list.value(QStringLiteral("DRUH")));
        history.open();
        for (history.first(); !history.eof(); history.next()) {
            lines << recordOf(QStringLiteral("$"), QStringLiteral("$"), history);
            ++res.inspections;
        }
    }
    if (back >= 0)
        list.moveTo(back);
    // the previous file stays when the new one cannot be written whole
    QString cause;
    // Lines are joined with CRLF, a last CRLF is added, and the text is encoded by tz::encode
    // before it is saved.
    if (!tz::saveWholeFile(path, tz::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), &cause))
        throw ExchangeError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(QFileInfo(path).absoluteFilePath(), cause));
    return res;
}

QString ImportResult::summary() const
{
    // Overwrites and inspections are reported for V# files only. A stopped import names the line
    // and what was stored until then. A finished one capitalises the first count; parts always
    // holds it, so the text is never empty.
    QStringList parts{QStringLiteral("nových záznamů: %1").arg(imported)};
    if (marker == QLatin1String("V#"))
        parts << QStringLiteral("přepsaných: %1").arg(updated);
    if (skipped) {
        QString left = QStringLiteral("vynechaných bez firmy: %1").arg(skipped);
        if (!companiesSkipped.isEmpty())
            left += QStringLiteral(" (firmy, které v evidenci nejsou: „%1“)").arg(companiesSkipped.join(QStringLiteral("“, „")));
        parts << left;
    }
    if (!companiesCreated.isEmpty())
        parts << QStringLiteral("založené firmy: „%1“").arg(companiesCreated.join(QStringLiteral("“, „")));
    if (marker == QLatin1String("V#"))
        parts << QStringLiteral("revizí nových: %1, aktualizovaných: %2").arg(inspections).arg(inspectionsUpdated);
    const QString counts = parts.join(QStringLiteral(", "));
    if (!stoppedAt.isEmpty())
        return QStringLiteral("Import byl přerušen: %1\nDo té doby uloženo – %2.").arg(stoppedAt, counts);
    return QStringLiteral("Import dokončen.\n") + counts.at(0).toUpper() + counts.mid(1) + QLatin1Char('.');
}

ImportResult importFile(tz::db::TDM &dm, const QString &path, const ImportQuestions &questions, const QString &onlyRegister)
{
    // A selected company missing from firmy stops the import before the file is read.
    checkSelectedCompany(dm);
    const QStringList lines = exchangeLines(readFileText(path));
    const QString name = QFileInfo(path).fileName();
    const QString first = lines.value(0);
    // The first letter must be L, O, V or Z. L and O files are refused, and only V# and Z# files
    // go on.
    if (first.isEmpty() || !QStringLiteral("LOVZ").contains(first.at(0)))
        throw ExchangeError(QStringLiteral("Soubor %1 neobsahuje data pro import").arg(name));
    if (first.startsWith(QLatin1Char('L')) || first.startsWith(QLatin1Char('O')))
        throw ExchangeError(QStringLiteral("Soubor %1 neobsahuje platná data pro import").arg(name));
    if (!first.startsWith(QLatin1String("V#")) && !first.startsWith(QLatin1String("Z#")))
        throw ExchangeError(QStringLiteral("Soubor %1 neobsahuje platná data pro import").arg(name));
    ImportResult r;
    r.marker = first.left(2);
    // Only the first letter of onlyRegister, upper-cased, is compared with the file's marker
    // letter.
    if (!onlyRegister.isEmpty() && first.at(0) != onlyRegister.at(0).toUpper())
        throw ExchangeError(QStringLiteral("Soubor %1 obsahuje data jiné evidence (%2).")
                                .arg(name, r.marker == QLatin1String("V#") ? QStringLiteral("vázací prostředky")
                                                                           : QStringLiteral("zdvihací zařízení")));
    const bool accessories = r.marker == QLatin1String("V#");
    const QStringList names = headerNames(first, 2);

    // records with the inspections that follow them
    QVector<Group> groups;
    QStringList inspectionNames;
    // The whole file is parsed first, so a damaged line refuses the import with nothing written. A
    // '$' line before any record, or in a Z# file, is ignored, as is any other unmarked line.
    for (int i = 1; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (l.startsWith(QLatin1String("$#"))) {
            inspectionNames = headerNames(l, 2);
        } else if (l.startsWith(QLatin1Char('#'))) {
            Group g;
            g.line = i + 1;
            g.values = splitExchangeLine(l, 1);
            checkComplete(name, g.line, g.values, int(names.size()), QStringLiteral("#"));
            // Each record takes the inspection header in force at its line; a "$#" header between
            // it and its inspections replaces it.
            g.inspectionNames = inspectionNames;
            groups << g;
        } else if (accessories && l.startsWith(QLatin1Char('$')) && !groups.isEmpty()) {
            const QStringList values = splitExchangeLine(l, 1);
            checkComplete(name, i + 1, values, int(inspectionNames.size()), QStringLiteral("$"));
            groups.last().inspections.push_back({i + 1, values});
            groups.last().inspectionNames = inspectionNames;
        }
    }
    // Groups are stored in file order. The first tz::db::Error stops the import, groups stored
    // before it stay, and stoppedAt names the line.
    Importer imp(dm, questions);
    for (const Group &g : groups) {
        imp.setLine(g.line);
        try {
            if (accessories)
                imp.accessory(g, names, r);
            else
                imp.equipment(g, names, r);
        } catch (const Error &e) {
            r.stoppedAt = QStringLiteral("řádek %1: %2").arg(imp.line()).arg(e.userText());
            break;
        }
    }
    // Refreshed even after a stop, so the lists show what was stored.
    refreshLists(dm);
    return r;
}

ImportResult importSiblingFile(tz::db::TDM &dm, const QString &path, const ImportQuestions &questions)
{
    static const QStringList accessoryColumns = {
        "PORADI", "TYP", "OZNACENI", "EVID_C", "VYR_C", "JAK_TRIDA", "NOSNOST_1", "NOSNOST_2", "NOSNOST_3", "DELKA",
        "PRUMER", "DAT_VYROBY", "DAT_POSL_1", "DAT_POSL_3", "DAT_PLAN_1", "DAT_PLAN_3", "DAT_VYRAZ", "DAT_PROVOZ",
        "PERIODA1", "PERIODA2", "ZAVES", "RETEZ", "SPOJ", "VAZ_HAK", "JINE_ZKRAC", "JINE", "POZNAMKA1", "POZNAMKA2",
        "VYROBCE", "STREDISKO", "DODAVATEL", "UZIVATEL", "DRUH", "MATERIAL", "POPIS", "LANO_PRUM", "LANO_DELKA"};
    static const QStringList inspectionColumns = {"DATUM", "VYSLEDEK", "PROVEDL", "TYPREVIZE", "PORADI", "DRUH", "FIRMA",
                                                  "POZNAMKA"};
    // columns the tables do not keep
    QStringList accessoryNames = accessoryColumns;
    // These columns are renamed "-", so their positions match no column name and every other
    // column keeps its place.
    for (QString &n : accessoryNames)
        if (n == QLatin1String("PERIODA2") || n == QLatin1String("POZNAMKA1") || n == QLatin1String("POZNAMKA2"))
            n = QStringLiteral("-");
    checkSelectedCompany(dm);
    const QStringList lines = exchangeLines(readFileText(path));
    // The first line is skipped as a header; a file of one line has no data.
    if (lines.size() < 2)
        throw ExchangeError(QStringLiteral("Soubor %1 neobsahuje data pro import").arg(QFileInfo(path).fileName()));
    QVector<Group> groups;
    for (int i = 1; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (l.trimmed().isEmpty())
            continue;
        // the sibling program's lines have fixed columns and no closing marker
        if (l.startsWith(QLatin1Char('$'))) {
            const QStringList values = splitExchangeLine(l, 1);
            // A short line is refused through checkComplete without a marker. Longer lines pass,
            // and their extra values are ignored.
            if (values.size() < inspectionColumns.size())
                checkComplete(QFileInfo(path).fileName(), i + 1, values, int(inspectionColumns.size()), {});
            if (!groups.isEmpty())
                groups.last().inspections.push_back({i + 1, values});
        } else {
            Group g;
            g.line = i + 1;
            // Record lines have no leading marker, so splitting starts at 0; inspection lines skip
            // their '$'.
            g.values = splitExchangeLine(l, 0);
            if (g.values.size() < accessoryNames.size())
                checkComplete(QFileInfo(path).fileName(), g.line, g.values, int(accessoryNames.size()), {});
            g.inspectionNames = inspectionColumns;
            groups << g;
        }
    }
    ImportResult r;
    r.marker = QStringLiteral("V#");
    // no duplicate check: every accessory is a new one
    ImportQuestions q = questions;
    q.overwrite = [](const QString &) { return OverwriteAnswer(false); };
    Importer imp(dm, q);
    // The column list holds no Firma, so without a selected company every record takes the single
    // answer to the company question.
    for (const Group &g : groups) {
        imp.setLine(g.line);
        try {
            imp.accessory(g, accessoryNames, r);
        } catch (const Error &e) {
            r.stoppedAt = QStringLiteral("řádek %1: %2").arg(imp.line()).arg(e.userText());
            break;
        }
    }
    refreshLists(dm);
    return r;
}

} // namespace tz::app
