/*
 * Holds the main window's choice of register, kind, page and plan day, and keeps the data module's
 * shared evidence and planning sets in step with it. The five register names key everything else:
 * tags, evidence and planning sets, kind tables, settings sections and plan registers. setRegister
 * and setKind only record the choice; refresh then reopens, re-reads or filters the sets, and
 * applyConditions joins the per-column conditions into one filter. prepareOpen checks that the
 * current row still exists and positions an edit set before a form opens, and returnToRow reopens
 * the list on that row afterwards.
 */
#include "mainstate.h"
#include "accessoryrules.h"
#include "equipmentkinds.h"

namespace tz::app {

using namespace tz::db;

namespace {
// The register names as shown; their order gives registerTag, and planRegisterOf uses the same
// index into kAllPlanRegisters.
const QString kVP = QString::fromUtf8("Vázací prostředky");
const QString kZZ = QString::fromUtf8("Zdvihací zařízení");
const QString kOsoby = QString::fromUtf8("Osoby");
const QString kOK = QString::fromUtf8("Ocelové konstrukce");
const QString kOPPP = QString::fromUtf8("OPPP");
} // namespace

MainState::MainState(TDM &dm) : m_dm(dm) {}

QStringList MainState::registerNames()
{
    return {kVP, kZZ, kOsoby, kOK, kOPPP};
}

// This is the 1-based position in registerNames(); an unknown name gives 0.
int MainState::registerTag(const QString &name)
{
    return int(registerNames().indexOf(name)) + 1;
}

QString MainState::registerButtonCaption(const QString &name)
{
    if (name == kVP)
        return QString::fromUtf8("Vázací\nprostředky");
    if (name == kZZ)
        return QString::fromUtf8("Zdvihací\nzařízení");
    if (name == kOK)
        return QString::fromUtf8("Ocelové\nkonstrukce");
    return name;
}

// Osoby reads L_Basic1 when a kind is chosen and L_Basic otherwise; an unknown name gives null.
Dataset *MainState::evidenceFor(const QString &reg) const
{
    if (reg == kVP)
        return &m_dm.Basic;
    if (reg == kZZ)
        return &m_dm.ZZ_Basic;
    if (reg == kOsoby)
        return hasKind() ? &m_dm.L_Basic1 : &m_dm.L_Basic;
    if (reg == kOK)
        return &m_dm.OK_basic;
    if (reg == kOPPP)
        return &m_dm.OP_Basic;
    return nullptr;
}

Dataset *planningListOf(TDM &dm, const QString &reg)
{
    if (reg == kVP)
        return &dm.PlanRev;
    if (reg == kZZ)
        return &dm.PlanZZ;
    if (reg == kOsoby)
        return &dm.PlanL;
    if (reg == kOK)
        return &dm.PlanOK;
    if (reg == kOPPP)
        return &dm.PlanOP;
    return nullptr;
}

// An unknown name gives nullopt; a known one needs an entry of kAllPlanRegisters at the same
// index.
std::optional<PlanRegister> planRegisterOf(const QString &reg)
{
    const int i = int(MainState::registerNames().indexOf(reg));
    if (i < 0)
        return std::nullopt;
    return kAllPlanRegisters.at(i);
}

Dataset *MainState::planningFor(const QString &reg) const
{
    return planningListOf(m_dm, reg);
}

// Ocelové konstrukce has no kind table and gets null, so it shows no kind buttons.
Dataset *MainState::kindTable(const QString &reg) const
{
    if (reg == kVP)
        return &m_dm.Druhy;
    if (reg == kZZ)
        return &m_dm.ZZ_Druhy;
    if (reg == kOsoby)
        return &m_dm.L_Funkce;
    if (reg == kOPPP)
        return &m_dm.OPDruhy;
    return nullptr;
}

// OPPP and unknown registers get an empty section name.
QString MainState::planningSection() const
{
    if (m_register == kVP)
        return QStringLiteral("PlanRev");
    if (m_register == kZZ)
        return QStringLiteral("PlanZZ");
    if (m_register == kOsoby)
        return QStringLiteral("PlanL");
    if (m_register == kOK)
        return QStringLiteral("PlanOK");
    return {};
}

// The kind is set to the register's own name and the kind letter cleared; the sets follow only
// when refresh is called.
void MainState::setRegister(const QString &name)
{
    m_register = name;
    m_kind = name;
    m_kindLetter.clear();
}

// An empty name falls back to the register. The letter is cleared only then; otherwise it keeps
// its old value until refresh sets it.
void MainState::setKind(const QString &kindName)
{
    m_kind = kindName.isEmpty() ? m_register : kindName;
    if (m_kind == m_register)
        m_kindLetter.clear();
}

void MainState::setPage(Page p)
{
    m_page = p;
}

void MainState::setPlanDate(const QDate &d)
{
    m_planDate = d;
}

// Reads at most the first ten rows of the register's kind table, opening it if needed. OPPP uses
// upper-case columns, fixed two-line captions for the third and fifth rows, and glyphs by position
// for the first five. Other registers split the caption at position z, so z 3 turns "ABCDEF" into
// "ABC" over "DEF". Those registers also disable a button only when its "e" column holds a
// non-null zero.
QVector<KindButton> MainState::kindButtons()
{
    QVector<KindButton> out;
    Dataset *t = kindTable(m_register);
    if (!t)
        return out;
    if (!t->isOpen())
        t->open();
    const bool oppp = m_register == kOPPP;
    static const char *opGlyphs[] = {"Iopt1", "Iopt2", "Iopt3", "zzC", "zzC"};
    int n = 0;
    for (t->first(); !t->eof() && n < 10; t->next(), ++n) {
        KindButton b;
        const QString name = t->field(oppp ? QStringLiteral("NAZEV") : QStringLiteral("Nazev"))->asString();
        b.hint = name;
        b.code = t->field(oppp ? QStringLiteral("TYP") : QStringLiteral("Druh"))->asString();
        if (oppp) {
            b.spacing = 1;
            b.caption = n == 2 ? QString::fromUtf8("Spojovací\nprostředek") : n == 4 ? QString::fromUtf8("Jistící\nsystém") : name;
            b.picture = n < 5 ? QString::fromLatin1(opGlyphs[n]) : QString();
        } else {
            const int z = t->field(QStringLiteral("z"))->asInteger();
            b.caption = name;
            if (z > 0 && z < name.size()) {
                b.caption = name.left(z) + QLatin1Char('\n') + name.mid(z);
                b.spacing = 1;
            }
            b.picture = t->field(QStringLiteral("obr"))->asString();
            if (const Field *e = t->findField(QStringLiteral("e")))
                b.enabled = e->isNull() || e->asInteger() != 0;
        }
        out.push_back(b);
    }
    return out;
}

// Each non-blank condition is bracketed and all are joined with " and ", so two conditions give
// "(Druh='A') and (DELKA > 2)". Filtering is switched off before the text changes and switched on
// again only when a condition remains.
void MainState::applyConditions()
{
    Dataset *ds = activeList();
    if (!ds)
        return;
    QStringList parts;
    for (auto it = m_conditions.cbegin(); it != m_conditions.cend(); ++it)
        if (!it.value().trimmed().isEmpty())
            parts << QLatin1Char('(') + it.value() + QLatin1Char(')');
    ds->setFiltered(false);
    ds->setFilter(parts.join(QStringLiteral(" and ")));
    ds->setFiltered(!parts.isEmpty());
}

// The line that limits an evidence list to a kind (empty for a register
// without kinds in its rows).
QString MainState::kindLine() const
{
    if (m_register == kVP)
        return QStringLiteral("\nand basic.druh=:_kind");
    if (m_register == kZZ)
        return QStringLiteral("\nand zz_basic.druh=:_kind");
    if (m_register == kOPPP)
        return QStringLiteral("\nand op_basic.typ=:_kind");
    return {};
}

// Returns the kind parameter only while the set's SQL ends with the kind line, that is while it
// reads one kind's rows; otherwise it returns empty.
QString MainState::kindRead(const Dataset *ev) const
{
    const QString line = kindLine();
    return !line.isEmpty() && ev->sql().endsWith(line) ? ev->param(QStringLiteral("_kind")).toString() : QString();
}

void MainState::readKindOnly(Dataset *ev, const QString &kindCode)
{
    // the list's own text is what it holds without the kind's line, which
    // stays with the shared list after this state is gone
    const QString line = kindLine();
    QString base = ev->sql();
    if (!line.isEmpty() && base.endsWith(line))
        base.chop(line.size());
    const bool restrict = !kindCode.isEmpty() && !line.isEmpty();
    const QString want = restrict ? base + line : base;
    // The set is closed first, and its SQL is replaced only when it differs from the wanted text.
    // Without a kind code the line is left off, so the set reads every kind.
    ev->close();
    if (ev->sql() != want)
        ev->setSql(want);
    if (restrict)   // the kinds of fall protection are numbers
        ev->setParam(QStringLiteral("_kind"), m_register == kOPPP ? QVariant(kindCode.toInt()) : QVariant(kindCode));
}

// Clears the column conditions, then fits the current register's evidence set to the company and
// kind. A set of another register is closed, and the kind name is looked up in the kind table for
// its code. The set is then reopened, read again, or only filtered. On the planning page the
// planning set also gets the plan day, today, the withdrawn count and the kind filter. Last, the
// data module's current kind receives the kind letter.
void MainState::refresh(bool reread)
{
    m_conditions.clear();
    // evidence list
    Dataset *ev = evidenceFor(m_register);
    // the same list of the same companies as read last
    const bool sameList = m_evidence == ev && m_evidenceCompany == m_dm.selectedCompany();
    if (m_evidence && m_evidence != ev)
        m_evidence->close();
    m_evidence = ev;
    QString code;
    if (hasKind()) {
        if (Dataset *kt = kindTable(m_register)) {
            if (!kt->isOpen())
                kt->open();
            const QString nameField = m_register == kOPPP ? QStringLiteral("NAZEV") : QStringLiteral("Nazev");
            if (kt->locate(nameField, m_kind))
                code = kt->field(m_register == kOPPP ? QStringLiteral("TYP") : QStringLiteral("Druh"))->asString();
        }
    }
    if (ev) {
        // the planning page reads its own list: the hidden evidence list stays
        // as it was and is read again when its page is shown
        const bool keep = (!reread || (m_page == Page::Planning && sameList)) && ev->isOpen();
        m_evidenceCompany = m_dm.selectedCompany();
        // For Osoby the chosen function code is a query parameter, _druh. The set is closed when
        // it must be read again or the function changed, and any filter is dropped before it
        // reopens.
        if (m_register == kOsoby) {
            const bool sameFunction = !hasKind() || ev->param(QStringLiteral("_druh")).toString() == code;
            if (!keep || !sameFunction)
                ev->close();
            if (hasKind())
                ev->setParam(QStringLiteral("_druh"), code);
            ev->setFiltered(false);
            ev->setFilter(QString());
            ev->open();
        } else {
            // A list read with a kind chosen reads that kind's rows only (the
            // kind's condition below then keeps them all); a kind chosen on an
            // open list of every kind filters the rows read, reading nothing.
            const QString kindCode = hasKind() ? code : QString();
            bool read = !keep;
            const QString readKind = kindRead(ev);
            // Say the set was read for kind A and kind B is now chosen: readKind A differs from B,
            // so the set is read again with B even though keep is true.
            if (keep && !readKind.isEmpty() && readKind != kindCode)
                read = true;   // rows of another kind only: read again
            if (read)
                readKindOnly(ev, kindCode);
            else if (!keep)
                ev->close();
            ev->setFiltered(false);
            ev->setFilter(QString());
            ev->open();
            // OPPP puts its condition on Typ, and the kind letter comes from the kind name's
            // upper-cased first letter through a fixed table, empty for an unknown letter. The
            // other registers use Druh, and the code itself is the letter.
            if (hasKind() && !code.isEmpty()) {
                if (m_register == kOPPP) {
                    m_conditions.insert(QStringLiteral("Typ"), QStringLiteral("Typ='%1'").arg(code));
                    static const QHash<QChar, QString> letters = {{'J', "5"}, {'K', "1"}, {'O', "4"}, {'P', "2"}, {'S', "3"}};
                    m_kindLetter = m_kind.isEmpty() ? QString() : letters.value(m_kind.at(0).toUpper());
                } else {
                    m_conditions.insert(QStringLiteral("Druh"), QStringLiteral("Druh='%1'").arg(code));
                    m_kindLetter = code;
                }
                // The page is set to Evidence for the call and restored after it, so the
                // conditions go to the list applyConditions picks for the evidence page.
                const Page keep = m_page;
                m_page = Page::Evidence;
                applyConditions();
                m_page = keep;
            }
        }
        if (m_register == kOsoby && hasKind())
            m_kindLetter = code;
    }
    // planning list
    if (m_page == Page::Planning) {
        Dataset *pl = planningFor(m_register);
        if (m_planning && m_planning != pl)
            m_planning->close();
        m_planning = pl;
        if (pl) {
            // The set is closed, and read again when opened, on a re-read request, a changed plan
            // day or a changed current day.
            if (reread || pl->param(QStringLiteral("_Datum")).toDate() != m_planDate)
                pl->close();
            // withdrawn from service before today: left out, and counted
            const QDate today = m_dm.today();
            if (pl->param(QStringLiteral("_dnes")).toDate() != today)
                pl->close();
            pl->setParam(QStringLiteral("_Datum"), m_planDate);
            pl->setParam(QStringLiteral("_dnes"), today);
            m_withdrawn = 0;
            // The count is made only for registers that record withdrawal, using the planning
            // set's company parameters; only Vázací prostředky narrows it to the chosen kind's
            // code.
            if (const auto reg = planRegisterOf(m_register); reg && recordsWithdrawal(*reg))
                m_withdrawn = withdrawnDueCount(*m_dm.db(), *reg, m_planDate, pl->param(QStringLiteral("_firma")).toInt(),
                                                pl->param(QStringLiteral("_firma2")).toInt(), today,
                                                hasKind() && m_register == kVP ? code : QString());
            pl->setFiltered(false);
            pl->setFilter(QString());
            // Only Vázací prostředky, Zdvihací zařízení and Osoby filter their planning set by
            // Druh.
            if (hasKind() && !code.isEmpty() && (m_register == kVP || m_register == kZZ || m_register == kOsoby)) {
                pl->setFilter(QStringLiteral("Druh='%1'").arg(code));
                pl->setFiltered(true);
            }
            pl->open();
        }
        // Conditions made on the evidence page do not carry over to the planning page.
        m_conditions.clear(); // the planning store holds only conditions made there
    }
    m_dm.currentKind = m_kindLetter;
}

int MainState::planningCount() const
{
    return m_planning && m_planning->isOpen() ? m_planning->recordCount() : 0;
}

int MainState::recordCount() const
{
    return m_evidence && m_evidence->isOpen() ? m_evidence->recordCount() : 0;
}

bool MainState::hasRows() const
{
    return m_evidence && m_evidence->isOpen() && !m_evidence->isEmpty();
}

// Company 999 is the view of all companies (see planningHeading), and every changing command is
// then refused, whatever the command.
bool MainState::viewOnly() const
{
    return m_dm.selectedCompany() == 999;
}

QString MainState::viewOnlyText()
{
    return QStringLiteral("Jsou zobrazena data všech firem: lze je pouze prohlížet.\n"
                          "Pro změny zvolte firmu (Soubor – Změnit zpracovávanou firmu).");
}

bool MainState::allows(ChangingCommand) const
{
    return !viewOnly();
}

// Osoby and Ocelové konstrukce can always add; the other registers need a chosen kind.
bool MainState::canAdd() const
{
    if (!allows(ChangingCommand::Add) || !m_evidence)
        return false;
    if (m_register == kOsoby || m_register == kOK)
        return true;
    return hasKind();
}

QString accessoryFormClass(const QString &kindLetter)
{
    const tz::acc::AccessoryKind *k = tz::acc::kindByLetter(kindLetter);
    return k ? k->formClass : QString();
}

QString equipmentFormClass(const QString &kindLetter)
{
    const tz::eq::EquipmentKind *k = tz::eq::equipmentKindByLetter(kindLetter);
    return k ? k->formClass : QString();
}

// Returns nothing when there is no current row, the row's kind has no form class, the row is gone
// from its table, or the edit set cannot find it even after a refresh. The key is Os_id for Osoby
// and Poradi otherwise.
std::optional<OpenTarget> MainState::prepareOpen()
{
    Dataset *ev = m_evidence;
    if (!ev || !ev->isOpen() || ev->isEmpty() || ev->recNo() < 0)
        return std::nullopt;
    OpenTarget t;
    const bool persons = m_register == kOsoby;
    t.keyField = persons ? QStringLiteral("Os_id") : QStringLiteral("Poradi");
    t.key = ev->field(t.keyField)->value();
    if (m_register == kVP) {
        t.reg = Register::Accessories;
        t.kind = ev->field(QStringLiteral("Druh"))->asString();
        t.formClass = accessoryFormClass(t.kind);
        t.editSet = &m_dm.BasicView;
        if (t.formClass.isEmpty())
            return std::nullopt;
        m_dm.loadTypy(t.kind);
        m_kindLetter = t.kind;
    } else if (m_register == kZZ) {
        t.reg = Register::Equipment;
        t.kind = ev->field(QStringLiteral("Druh"))->asString();
        t.formClass = equipmentFormClass(t.kind);
        t.editSet = &m_dm.ZZBasicView;
        if (t.formClass.isEmpty())
            return std::nullopt;
        // The view is closed and given the evidence set's company parameters here; it is opened
        // later, below, with them.
        m_dm.ZZBasicView.close();
        m_dm.ZZBasicView.setParam(QStringLiteral("_firma"), m_dm.ZZ_Basic.param(QStringLiteral("_firma")));
        m_dm.ZZBasicView.setParam(QStringLiteral("_firma2"), m_dm.ZZ_Basic.param(QStringLiteral("_firma2")));
        m_kindLetter = t.kind;
    } else if (persons) {
        t.reg = Register::Persons;
        t.formClass = QStringLiteral("TfLide");
        t.editSet = &m_dm.LBasicView;
    } else if (m_register == kOK) {
        t.reg = Register::Constructions;
        t.formClass = QStringLiteral("TFKonstrukce");
        t.editSet = &m_dm.OKBasicView;
    } else if (m_register == kOPPP) {
        t.reg = Register::FallProtection;
        t.kind = ev->field(QStringLiteral("Typ"))->asString();
        // Type "5" opens TFJistici, and any other type opens TFPostroje.
        t.formClass = t.kind == QLatin1String("5") ? QStringLiteral("TFJistici") : QStringLiteral("TFPostroje");
        t.editSet = &m_dm.OPBasicWiew;
    } else {
        return std::nullopt;
    }
    m_dm.currentKind = m_kindLetter;
    // the row may have been removed meanwhile (here or at another workstation)
    const QString table = t.editSet->updateTable();
    // Counts the rows with this key in the edit set's update table; zero means the row was
    // deleted.
    if (m_dm.db()->scalar(QStringLiteral("select count(*) from %1 where %2 = :k").arg(table, t.keyField),
                          Params{{"k", t.key}}).toInt() == 0)
        return std::nullopt;
    if (!t.editSet->isOpen())
        t.editSet->open();
    if (!t.editSet->locate(t.keyField, t.key)) {
        // added meanwhile: the set is read again
        t.editSet->refresh();
        if (!t.editSet->locate(t.keyField, t.key))
            return std::nullopt;
    }
    // the set may hold an older state of the row than the table
    switch (t.editSet->rereadCurrent()) {
    case Dataset::RowState::Removed: return std::nullopt;
    // A changed row is still opened, with changedMeanwhile set for the caller.
    case Dataset::RowState::Changed: t.changedMeanwhile = true; break;
    case Dataset::RowState::Same: break;
    }
    // For Osoby, LZarazeniView is opened when it has a master and is not open yet.
    if (m_dm.LZarazeniView.master() && persons && !m_dm.LZarazeniView.isOpen())
        m_dm.LZarazeniView.open();
    return t;
}

// Closing and reopening reads the list again. The filter text and state are saved first and set
// back after the open, and then the list moves to the opened row's key.
void MainState::returnToRow(const OpenTarget &t)
{
    if (!m_evidence)
        return;
    const QString filter = m_evidence->filter();
    const bool filtered = m_evidence->isFiltered();
    m_evidence->close();
    m_evidence->open();
    if (filtered) {
        m_evidence->setFilter(filter);
        m_evidence->setFiltered(true);
    }
    m_evidence->locate(t.keyField, t.key);
}

} // namespace tz::app
