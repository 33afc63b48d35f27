/*
 * Turns the main window's commands on records into data operations: a new card or a copy prepared
 * in the register's editing set, removal of the selected row or of every shown row, the text
 * naming the selected item, and a list written as semicolon-separated text. Each command maps
 * MainState's register name to a Register, its key field and its editing set. The prepare
 * functions append a row to that set, fill defaults or copied fields, and return an OpenTarget
 * carrying the new row's key and form class for the caller to open. Removals check allows() first
 * and delete through deleteItem by integer key.
 */
#include "recordcommands.h"
#include "savefile.h"

#include "codepage.h"

#include <QFile>
#include <QSaveFile>

using tz::db::Dataset;
using tz::db::Register;

namespace tz::app {

namespace {

Register registerOf(const QString &name)
{
    const QStringList regs = MainState::registerNames();
    // The position in registerNames() decides the register. The fifth name and any unknown name
    // both fall to FallProtection.
    switch (regs.indexOf(name)) {
    case 0: return Register::Accessories;
    case 1: return Register::Equipment;
    case 2: return Register::Persons;
    case 3: return Register::Constructions;
    default: return Register::FallProtection;
    }
}

QString keyFieldOf(Register r)
{
    // Persons are keyed by Os_id, every other register by Poradi.
    return r == Register::Persons ? QStringLiteral("Os_id") : QStringLiteral("Poradi");
}

Dataset *editSetOf(tz::db::TDM &dm, Register r)
{
    switch (r) {
    case Register::Accessories: return &dm.BasicView;
    case Register::Equipment: return &dm.ZZBasicView;
    case Register::Persons: return &dm.LBasicView;
    case Register::Constructions: return &dm.OKBasicView;
    case Register::FallProtection: return &dm.OPBasicWiew;
    }
    // Reached only with a value outside the enumeration.
    return nullptr;
}

// Fields of an accessory that a copy takes over.
const char *const kAccessoryCopy[] = {
    "Druh", "typ", "oznaceni", "popis", "stredisko", "jak_trida", "nosnost_1", "nosnost_2", "nosnost_3", "Delka",
    "Prumer", "dat_vyroby", "vyrobce", "dodavatel", "perioda1", "perioda3", "zaves", "retez", "spoj", "vaz_hak",
    "jine_zkrac", "jine", "uzivatel", "material", "lano_prum", "lano_delka", "umisteni1", "umisteni2", "udrzba",
    "sv_sirka", "dat_provoz", "pict"};

// Fields of a lifting equipment item that a copy takes over.
QStringList equipmentCopyFields()
{
    QStringList f{"Druh", "Typ_zar", "Typ_j", "skupina", "trida", "podtrida", "uchopeni", "druh_pohonu", "spz",
                  "provozovatel", "provoz", "prov_skup_zar", "rok_vyroby", "vyrobce", "Dodavatel", "umisteni1",
                  "umisteni2", "Dat_zamereni", "Dat_overzk", "Dat_revize", "Dat_inspekce", "Next_zamereni",
                  "Next_revize", "Next_inspekce", "Int_zamereni", "Int_revize", "Int_inspekce", "Rozvor", "Rozpeti",
                  "DelkaDrahy", "Rychlost", "Pojezd", "Vyska_zdvihu", "Vylozeni", "Max_nosnost", "Max_vylozeni",
                  "Oznaceni", "Zakl_nosnost", "Ovladani"};
    // Adds 3 × 7 = 21 names for the three hoists, kl1_typ through kl3_rv; k = 2 and "vyr_c" give
    // "kl2_vyr_c".
    for (int k = 1; k <= 3; ++k)
        for (const char *s : {"typ", "oznaceni", "vyrobce", "nosnost", "hmotnost", "vyr_c", "rv"})
            f << QStringLiteral("kl%1_%2").arg(k).arg(QLatin1String(s));
    f << QStringList{"udrzba", "pocetkladkostroju", "zobrazitkl", "RevTechnik", "ProvTechnik", "PoverOsoba",
                     "Dat_revzk", "Next_revZk", "Int_revZk", "Dat_Elektrorev", "Next_Elektrorev", "Int_Elektrorev",
                     "kl1_prumer", "kl1_delka", "kl2_prumer", "kl2_delka", "kl3_prumer", "kl3_delka", "prumer_lano",
                     "prumer_retez", "delka_lana", "podvozek", "vyloznik", "omezp"};
    return f;
}

QString companyName(tz::db::TDM &dm)
{
    return dm.selectedCompanyName();
}

} // namespace

std::optional<OpenTarget> prepareNewItem(MainState &state)
{
    // Refused when MainState does not allow adding; nothing is appended then.
    if (!state.canAdd())
        return std::nullopt;
    tz::db::TDM &dm = state.dm();
    OpenTarget t;
    t.reg = registerOf(state.registerName());
    t.keyField = keyFieldOf(t.reg);
    t.editSet = editSetOf(dm, t.reg);
    t.kind = state.kindLetter();
    switch (t.reg) {
    case Register::Accessories:
        t.formClass = accessoryFormClass(t.kind);
        // An unknown kind letter is refused here, before any row is appended.
        if (t.formClass.isEmpty())
            return std::nullopt;
        // Type values are loaded for the kind, for "J" when the letter is empty.
        dm.loadTypy(t.kind.isEmpty() ? QStringLiteral("J") : t.kind);
        break;
    case Register::Equipment:
        t.formClass = equipmentFormClass(t.kind);
        if (t.formClass.isEmpty())
            return std::nullopt;
        // The equipment kind is kept in the data module's currentKind.
        dm.currentKind = t.kind;
        break;
    case Register::Persons: t.formClass = QStringLiteral("TfLide"); break;
    case Register::Constructions: t.formClass = QStringLiteral("TFKonstrukce"); break;
    case Register::FallProtection:
        // Kind "5" opens TFJistici; any other fall protection kind opens TFPostroje.
        t.formClass = t.kind == QLatin1String("5") ? QStringLiteral("TFJistici") : QStringLiteral("TFPostroje");
        break;
    }
    Dataset *set = t.editSet;
    // The editing set is opened when needed, so append() always works on an open set.
    if (!set->isOpen())
        set->open();
    set->append();
    switch (t.reg) {
    case Register::Accessories:
        set->setFieldValue(QStringLiteral("DRUH"), t.kind);
        set->setFieldValue(QStringLiteral("STREDISKO"), companyName(dm));
        // Accessory defaults: the kind, the selected company's name as STREDISKO, and a JAK_TRIDA
        // of 8 for "R" or 1770 for "L"; other kinds get none.
        if (t.kind == QLatin1String("R"))
            set->setFieldValue(QStringLiteral("JAK_TRIDA"), QStringLiteral("8"));
        else if (t.kind == QLatin1String("L"))
            set->setFieldValue(QStringLiteral("JAK_TRIDA"), QStringLiteral("1770"));
        break;
    case Register::Equipment: set->setFieldValue(QStringLiteral("Druh"), t.kind); break;
    case Register::FallProtection:
        // TYP takes the kind letter as a number ("5" gives 5; a non-numeric letter gives 0). The
        // company number and a period of 12 are set as well.
        set->setFieldValue(QStringLiteral("TYP"), t.kind.toInt());
        set->setFieldValue(QStringLiteral("Firma"), dm.selectedCompany());
        set->setFieldValue(QStringLiteral("PERIODA1"), 12);
        break;
    default: break;
    }
    // Read after appending and filling defaults, so the target carries whatever key the new row
    // holds.
    t.key = set->field(t.keyField)->value();
    return t;
}

QVariant selectedKey(MainState &state, Register *reg)
{
    Dataset *ev = state.evidenceList();
    const Register r = registerOf(state.registerName());
    if (reg)
        *reg = r;
    // No value when the list is missing, closed, empty or not on a row. The register is reported
    // in every case.
    if (!ev || !ev->isOpen() || ev->isEmpty() || ev->recNo() < 0)
        return {};
    return ev->field(keyFieldOf(r))->value();
}

CopyResult prepareCopy(MainState &state, OpenTarget *target)
{
    Register reg;
    // Read first, so the register is known. The results are checked in order: ViewOnly,
    // NotSupported, then NoRow.
    const QVariant key = selectedKey(state, &reg);
    if (!state.allows(ChangingCommand::CopyCard))
        return CopyResult::ViewOnly;
    if (reg != Register::Accessories && reg != Register::Equipment)
        return CopyResult::NotSupported;
    if (!key.isValid() || key.isNull())
        return CopyResult::NoRow;
    tz::db::TDM &dm = state.dm();
    OpenTarget t;
    t.reg = reg;
    t.keyField = keyFieldOf(reg);
    t.editSet = editSetOf(dm, reg);
    Dataset *set = t.editSet;

    // the source as stored now, not as the list read it
    Dataset src(dm.db());
    src.setSql(reg == Register::Accessories ? QStringLiteral("Select * from basic where poradi=:p")
                                            : QStringLiteral("Select * from zz_basic where poradi=:p"));
    src.setParam(QStringLiteral("p"), key);
    src.open();
    // A row deleted since the list was read gives NoRow.
    if (src.isEmpty())
        return CopyResult::NoRow;
    t.kind = src.field(QStringLiteral("Druh"))->asString();
    if (reg == Register::Accessories) {
        t.formClass = accessoryFormClass(t.kind);
        // A stored kind without a form also counts as NoRow, before anything is appended.
        if (t.formClass.isEmpty())
            return CopyResult::NoRow;
        dm.loadTypy(t.kind);
    } else {
        t.formClass = equipmentFormClass(t.kind);
        if (t.formClass.isEmpty())
            return CopyResult::NoRow;
        dm.currentKind = t.kind;
    }
    if (!set->isOpen())
        set->open();
    set->append();
    QStringList fields;
    if (reg == Register::Accessories)
        for (const char *f : kAccessoryCopy)
            fields << QString::fromLatin1(f);
    else
        fields = equipmentCopyFields();
    // Only fields present in both sets are copied; the rest keep what append() gave them.
    for (const QString &f : fields) {
        const tz::db::Field *from = src.findField(f);
        if (from && set->findField(f))
            set->setFieldValue(f, from->value());
    }
    // *target is written only for Prepared; every other result leaves it as it was.
    t.key = set->field(t.keyField)->value();
    *target = t;
    return CopyResult::Prepared;
}

RemoveResult removeSelected(MainState &state)
{
    if (!state.allows(ChangingCommand::Remove))
        return RemoveResult::ViewOnly;
    Register reg;
    const QVariant key = selectedKey(state, &reg);
    if (!key.isValid() || key.isNull())
        return RemoveResult::NoRow;
    // A false result from deleteItem is reported as Gone, told apart from a refusal or an empty
    // selection.
    return tz::db::deleteItem(*state.dm().db(), reg, key.toInt()) ? RemoveResult::Removed : RemoveResult::Gone;
}

QString RemovalReport::summary() const
{
    // A refusal replaces the whole report. Otherwise 3 removed with 2 failures gives "Odstraněno
    // záznamů: 3.", then "Nepodařilo se odstranit 2:" and one failure per line.
    if (!refused.isEmpty())
        return refused;
    QString s = QStringLiteral("Odstraněno záznamů: %1.").arg(removed);
    if (!failures.isEmpty())
        s += QStringLiteral("\nNepodařilo se odstranit %1:\n").arg(failures.size()) + failures.join(QLatin1Char('\n'));
    return s;
}

RemovalReport removeShown(MainState &state)
{
    RemovalReport rep;
    if (!state.allows(ChangingCommand::RemoveAll)) {
        rep.refused = MainState::viewOnlyText();
        return rep;
    }
    Dataset *ev = state.evidenceList();
    // Without an open list the report is empty: nothing refused, 0 removed.
    if (!ev || !ev->isOpen())
        return rep;
    const Register reg = registerOf(state.registerName());
    const tz::db::Field *k = ev->field(keyFieldOf(reg));
    // the keys of exactly the rows shown (filter and kind as they are now)
    QVariantList keys;
    // All keys are read by row index before the first deletion.
    const int n = ev->recordCount();
    for (int i = 0; i < n; ++i)
        keys << ev->value(i, k->column());
    for (const QVariant &key : keys) {
        // A failing row is listed with the key field's name, the key and the error text, and the
        // loop goes on. A false result counts neither as removed nor as a failure.
        try {
            if (tz::db::deleteItem(*state.dm().db(), reg, key.toInt()))
                ++rep.removed;
        } catch (const tz::db::Error &e) {
            rep.failures << QStringLiteral("%1 %2: %3").arg(k->name(), key.toString(), e.userText());
        }
    }
    // Read again so the removed rows disappear; an error here propagates to the caller.
    state.refresh();
    return rep;
}

QString selectedItemText(MainState &state)
{
    Dataset *ev = state.evidenceList();
    // Empty text when no row is current, which makes removeQuestion ask without naming an item.
    if (!ev || !ev->isOpen() || ev->isEmpty() || ev->eof())
        return {};
    const auto text = [ev](const char *name) {
        const tz::db::Field *f = ev->findField(QString::fromLatin1(name));
        return f ? f->displayText().trimmed() : QString();
    };
    // Empty parts are dropped before joining, so a head "A" with no detail gives "A", not "A – ".
    const auto join = [](const QStringList &parts, const QString &sep) {
        QStringList kept;
        for (const QString &p : parts)
            if (!p.isEmpty())
                kept << p;
        return kept.join(sep);
    };
    QString head, detail;
    switch (registerOf(state.registerName())) {
    case Register::Accessories:
        head = join({text("D"), text("EVID_C")}, QStringLiteral(" "));
        detail = join({text("OZNACENI"), text("POPIS")}, QStringLiteral(", "));
        break;
    case Register::Equipment:
        head = join({text("D"), text("Evid_C")}, QStringLiteral(" "));
        detail = join({text("Typ_Zar"), text("Oznaceni")}, QStringLiteral(", "));
        break;
    case Register::Persons:
        head = join({text("Prijmeni"), text("Jmeno")}, QStringLiteral(" "));
        detail = text("Os_cislo").isEmpty() ? QString() : QStringLiteral("os. č. ") + text("Os_cislo");
        break;
    case Register::Constructions:
        head = join({text("Typ_Zar"), text("Evid_C")}, QStringLiteral(" "));
        detail = text("Oznaceni");
        break;
    case Register::FallProtection:
        head = join({text("TYP"), text("OZNACENI")}, QStringLiteral(" "));
        detail = text("EVID_C_SET").isEmpty() ? QString() : QStringLiteral("sada ") + text("EVID_C_SET");
        break;
    }
    QString out = join({head, detail}, QStringLiteral(" – "));
    // The company is appended only in view-only mode or with company 999 selected, and only when
    // the row's Firma is not empty.
    if (state.viewOnly() || state.dm().selectedCompany() == 999)
        if (const QString firm = text("Firma"); !firm.isEmpty())
            out += QStringLiteral(" (%1)").arg(firm);
    return out;
}

QString removeQuestion(MainState &state)
{
    const QString item = selectedItemText(state);
    return item.isEmpty() ? QStringLiteral("Opravdu chcete odstranit položku?")
                          : QStringLiteral("Opravdu chcete odstranit položku %1?").arg(item);
}

bool writeTextList(Dataset &list, const QStringList &fields, const QString &path, QString *error, bool windows1250)
{
    // Values holding ";" or a quote are quoted with inner quotes doubled: a"b becomes "a""b".
    const auto quoted = [](QString v) {
        if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')))
            v = QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return v;
    };
    QVector<const tz::db::Field *> cols;
    // Requested names the list lacks are skipped without notice, both in the header and in the
    // rows.
    for (const QString &name : fields)
        if (const tz::db::Field *f = list.findField(name))
            cols << f;
    QString text;
    // Each cell, the last included, ends with ";" and each line with CRLF; the header holds the
    // field labels.
    for (const tz::db::Field *f : cols)
        text += quoted(f->label()) + QLatin1Char(';');
    text += QLatin1String("\r\n");
    // A closed list yields the header line only.
    if (list.isOpen()) {
        const int n = list.recordCount();
        for (int i = 0; i < n; ++i) {
            for (const tz::db::Field *f : cols) {
                list.value(i, f->column()); // reads the row when not read yet
                QString v = list.shownText(i, f);
                // Line breaks become spaces so each record stays on one line.
                v.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
                text += quoted(v) + QLatin1Char(';');
            }
            text += QLatin1String("\r\n");
        }
    }
    QString cause;
    // Windows-1250 or UTF-8 as asked. On failure the message names the path and the cause, and
    // false is returned.
    if (!tz::saveWholeFile(path, windows1250 ? tz::encode(text, tz::CodePage::Cp1250) : text.toUtf8(), &cause)) {
        if (error)
            *error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(path, cause);
        return false;
    }
    return true;
}

} // namespace tz::app
