#include "designerdialogs.h"
#include "windowsize.h"

#include "expression.h"
#include "sestava.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace tz::rep::design {

// ---------------------------------------------------------------- waiting

WaitWindow::WaitWindow(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Informace"));
    auto *lay = new QVBoxLayout(this);
    auto *a = new QLabel(QStringLiteral("Čekejte prosím,"), this);
    auto *b = new QLabel(QStringLiteral("připravuji editační modul..."), this);
    QFont f = a->font();
    f.setBold(true);
    a->setFont(f);
    lay->addWidget(a, 0, Qt::AlignHCenter);
    lay->addWidget(b, 0, Qt::AlignHCenter);
    setMinimumWidth(260);
}

void WaitWindow::showNow()
{
    show();
    raise();
    QApplication::processEvents();
}

// ---------------------------------------------------------------- expressions

ExpressionCheck checkExpression(const QString &expression, const TSestavaTyp &context)
{
    context.forgetParsedExpressions();
    const EvalResult r = evaluate(expression, &context);
    ExpressionCheck c;
    c.ok = r.ok();
    c.caption = c.ok ? QStringLiteral("Informace") : QStringLiteral("Chyba");
    c.message = exprCheckMessage(r);
    c.position = c.ok ? -1 : std::max(0, r.position);
    return c;
}

ExpressionEditor::ExpressionEditor(const TSestavaTyp &context, const QString &expression, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Tvorba výrazu pro výpočet funkce"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Výraz:"), this));
    m_edit = new QPlainTextEdit(expression, this);
    m_edit->setObjectName(QStringLiteral("vyraz"));
    m_edit->setFixedHeight(64);
    lay->addWidget(m_edit);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("vysledek"));
    lay->addWidget(m_result);
    connect(m_edit, &QPlainTextEdit::textChanged, m_result, &QLabel::clear);

    m_tabs = new QTabWidget(this);
    auto addList = [this](const QString &title, const QList<QPair<QString, QString>> &items) {
        auto *list = new QListWidget(m_tabs);
        for (const auto &[shown, inserted] : items) {
            auto *it = new QListWidgetItem(shown, list);
            it->setData(Qt::UserRole, inserted);
        }
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem *it) { insertText(it->data(Qt::UserRole).toString()); });
        m_tabs->addTab(list, title);
    };
    QList<QPair<QString, QString>> fields, params, functions, system, builtins, operators;
    for (int i = 0; i < context.fieldNames.size(); ++i) {
        const QString label = context.fieldLabels.value(i);
        fields.append({label.isEmpty() || label == context.fieldNames[i]
                           ? context.fieldNames[i]
                           : QStringLiteral("%1 (%2)").arg(context.fieldNames[i], label),
                       u'#' + context.fieldNames[i]});
    }
    for (int i = 0; i < context.Parametry.size(); ++i)
        params.append({QStringLiteral("%1: %2").arg(i + 1).arg(context.Parametry[i]), QStringLiteral("&%1").arg(i + 1)});
    for (const TRadekFunkce &f : context.def.functions)
        functions.append({f.displayText(), u'@' + f.name});
    static const char *const systemNames[] = {"Datum tisku", "Čas tisku", "Číslo řádku", "Číslo strany",
                                              "Celkový počet stran"};
    for (int i = 0; i < 5; ++i)
        system.append({QString::fromUtf8(systemNames[i]), QStringLiteral("%%1").arg(i + 1)});
    for (int k = 0; k < int(context.def.groups.size()); ++k) {
        system.append({QStringLiteral("Číslo řádku ve skupině %1").arg(k + 1), QStringLiteral("%%1").arg(6 + 2 * k)});
        system.append({QStringLiteral("Pořadové číslo skupiny %1").arg(k + 1), QStringLiteral("%%1").arg(7 + 2 * k)});
    }
    int count = 0;
    const BuiltinFunction *fns = builtinFunctions(&count);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(fns[i].name);
        const QString templ = name + u'(' + QString(std::max(0, fns[i].argc - 1), u',') + u')';
        builtins.append({templ, templ});
    }
    for (const char *op : {"+", "-", "*", "/", "^", "=", "<>", "<", ">", "<=", ">=", "AND", "OR", "NOT", "IN", "(", ")"})
        operators.append({QString::fromLatin1(op), u' ' + QString::fromLatin1(op) + u' '});
    addList(QStringLiteral("Položky"), fields);
    addList(QStringLiteral("Parametry"), params);
    addList(QStringLiteral("Funkce sestavy"), functions);
    addList(QStringLiteral("Proměnné"), system);
    addList(QStringLiteral("Funkce"), builtins);
    addList(QStringLiteral("Operátory"), operators);
    lay->addWidget(m_tabs);

    auto *buttons = new QDialogButtonBox(this);
    auto *checkButton = buttons->addButton(QStringLiteral("Kontrola"), QDialogButtonBox::ActionRole);
    checkButton->setObjectName(QStringLiteral("kontrola"));
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    connect(checkButton, &QPushButton::clicked, this, [this] { check(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    tz::gui::fitWindow(this, QSize(560, 420));
}

QString ExpressionEditor::expression() const
{
    // one line: the definition keeps an expression on one line
    return m_edit->toPlainText().replace(u'\n', u' ');
}

void ExpressionEditor::setExpression(const QString &text) { m_edit->setPlainText(text); }

ExpressionCheck ExpressionEditor::check()
{
    const ExpressionCheck c = checkExpression(expression(), m_context);
    m_result->setText(c.message);
    m_result->setStyleSheet(c.ok ? QStringLiteral("color: #006000") : QStringLiteral("color: #b00000"));
    showMessage(c.ok ? MessageKind::Information : MessageKind::Error, c.caption, c.message);
    if (!c.ok) {
        QTextCursor cur = m_edit->textCursor();
        cur.setPosition(std::min(c.position, int(m_edit->toPlainText().size())));
        m_edit->setTextCursor(cur);
        m_edit->setFocus();
    }
    return c;
}

int ExpressionEditor::cursorPosition() const { return m_edit->textCursor().position(); }

void ExpressionEditor::insertText(const QString &text)
{
    m_edit->insertPlainText(text);
    // a function template leaves the cursor inside its parentheses
    if (text.endsWith(u')') && text.contains(u'(') && !text.startsWith(u' ')) {
        QTextCursor cur = m_edit->textCursor();
        cur.setPosition(cur.position() - int(text.size() - text.indexOf(u'(') - 1));
        m_edit->setTextCursor(cur);
    }
    m_edit->setFocus();
}

// ---------------------------------------------------------------- user function

FunctionDialog::FunctionDialog(const TSestavaTyp &context, const TRadekFunkce &f, QWidget *parent)
    : QDialog(parent), m_context(context), m_f(f)
{
    setWindowTitle(QStringLiteral("Nastavení parametrů funkce"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_name = new QLineEdit(f.name, this);
    m_description = new QLineEdit(f.description, this);
    m_type = new QComboBox(this);
    m_type->addItems({QStringLiteral("Číselná"), QStringLiteral("Řetězcová")});
    m_type->setCurrentIndex(std::clamp(f.type, 0, 1));
    m_expression = new QLineEdit(f.expression, this);
    m_expression->setObjectName(QStringLiteral("vyraz"));
    auto *exprButton = new QPushButton(QStringLiteral("..."), this);
    exprButton->setToolTip(QStringLiteral("Tvorba výrazu pro výpočet funkce"));
    auto *exprRow = new QHBoxLayout;
    exprRow->addWidget(m_expression);
    exprRow->addWidget(exprButton);
    connect(exprButton, &QPushButton::clicked, this, [this] {
        // the editor checks against the functions as they are now, this one included
        ExpressionEditor ed(m_context, m_expression->text(), this);
        if (ed.exec() == QDialog::Accepted)
            m_expression->setText(ed.expression());
    });
    m_initial = new QLineEdit(f.initialValue, this);
    m_reset = new QComboBox(this);
    m_reset->addItem(QStringLiteral("Sestavy"));
    m_reset->addItem(QStringLiteral("Stránky"));
    for (int k = 0; k < int(context.def.groups.size()); ++k)
        m_reset->addItem(QStringLiteral("Skupiny %1").arg(k + 1));
    m_reset->setCurrentIndex(std::clamp(f.reset, 0, m_reset->count() - 1));
    m_processing = new QComboBox(this);
    m_processing->addItems({QStringLiteral("(Žádné)"), QStringLiteral("Počet"), QStringLiteral("Součet"),
                            QStringLiteral("Průměr"), QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                            QStringLiteral("Směrodat.odch."), QStringLiteral("Relat.sm.odch.")});
    m_processing->setCurrentIndex(std::clamp(f.processing, 0, 7));
    form->addRow(QStringLiteral("Název:"), m_name);
    form->addRow(QStringLiteral("Popis:"), m_description);
    form->addRow(QStringLiteral("Typ:"), m_type);
    form->addRow(QStringLiteral("Výpočetní výraz:"), exprRow);
    form->addRow(QStringLiteral("Počáteční hodnota:"), m_initial);
    form->addRow(QStringLiteral("Nastavit na začátku"), m_reset);
    form->addRow(QStringLiteral("Další zpracování:"), m_processing);
    lay->addLayout(form);

    m_numeric = new QGroupBox(QStringLiteral("Výstupní formát:"), this);
    auto *nf = new QFormLayout(m_numeric);
    m_format = new QComboBox(m_numeric);
    m_format->addItems({QStringLiteral("General"), QStringLiteral("Exponent"), QStringLiteral("Fixed"),
                        QStringLiteral("Number"), QStringLiteral("Currency")});
    m_format->setCurrentIndex(std::clamp(f.format, 0, 4));
    m_width = new QSpinBox(m_numeric);
    m_width->setRange(1, 99);
    m_width->setValue(f.width);
    m_decimals = new QSpinBox(m_numeric);
    m_decimals->setRange(0, 18);
    m_decimals->setValue(f.decimals);
    nf->addRow(QStringLiteral("Formát:"), m_format);
    nf->addRow(QStringLiteral("Celkový počet znaků:"), m_width);
    nf->addRow(QStringLiteral("Počet desetinných míst:"), m_decimals);
    lay->addWidget(m_numeric);
    connect(m_type, &QComboBox::currentIndexChanged, this, &FunctionDialog::typeChanged);
    typeChanged();

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_name->text().trimmed().isEmpty()) {
            showMessage(MessageKind::Error, QStringLiteral("Chyba"), QStringLiteral("Funkce musí mít název."));
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

void FunctionDialog::typeChanged() { m_numeric->setVisible(m_type->currentIndex() == 0); }

TRadekFunkce FunctionDialog::function() const
{
    TRadekFunkce f = m_f;
    f.name = m_name->text().trimmed();
    f.description = m_description->text();
    f.type = m_type->currentIndex();
    f.expression = m_expression->text();
    f.initialValue = m_initial->text();
    f.reset = m_reset->currentIndex();
    f.processing = m_processing->currentIndex();
    f.format = m_format->currentIndex();
    f.width = m_width->value();
    f.decimals = m_decimals->value();
    return f;
}

// ---------------------------------------------------------------- report settings

namespace {
QSpinBox *spin(QWidget *parent, int value, int max = 9999, int min = 0)
{
    auto *s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}
} // namespace

ReportSettingsDialog::ReportSettingsDialog(const TSestavaTyp &report, bool isDetail, QWidget *parent)
    : QDialog(parent), m_def(report.def), m_report(report)
{
    setWindowTitle(QStringLiteral("Nastavení parametrů sestavy"));
    auto *lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    lay->addWidget(m_tabs);

    // Sestava
    auto *tSest = new QWidget(m_tabs);
    auto *fSest = new QFormLayout(tSest);
    m_description = new QLineEdit(m_def.description, tSest);
    fSest->addRow(QStringLiteral("Popis sestavy:"), m_description);
    m_tabs->addTab(tSest, QStringLiteral("Sestava"));

    // Papír
    auto *tPap = new QWidget(m_tabs);
    auto *fPap = new QFormLayout(tPap);
    const PageSetup &p = m_def.hasPageSetup ? m_def.pageSetup : processPageSetup();
    m_orientation = new QComboBox(tPap);
    m_orientation->addItems({QStringLiteral("na výšku"), QStringLiteral("na šířku")});
    m_orientation->setCurrentIndex(p.orientation);
    m_orientationChange = new QCheckBox(QStringLiteral("Povolit změnu orientace"), tPap);
    m_orientationChange->setChecked(p.orientationChangeable);
    m_paperW = spin(tPap, p.paperWidth);
    m_paperH = spin(tPap, p.paperHeight);
    const int margins[4] = {p.marginLeft, p.marginRight, p.marginTop, p.marginBottom};
    const char *const marginNames[4] = {"Levý okraj:", "Pravý okraj:", "Horní okraj:", "Dolní okraj:"};
    fPap->addRow(QStringLiteral("Orientace:"), m_orientation);
    fPap->addRow(QString(), m_orientationChange);
    fPap->addRow(QStringLiteral("Šířka papíru:"), m_paperW);
    fPap->addRow(QStringLiteral("Výška papíru:"), m_paperH);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = spin(tPap, margins[i]);
        fPap->addRow(QString::fromUtf8(marginNames[i]), m_margins[i]);
    }
    m_columns = spin(tPap, m_def.columns, 20, 1);
    m_gap = spin(tPap, m_def.columnGap);
    fPap->addRow(QStringLiteral("Počet sloupců tisku:"), m_columns);
    fPap->addRow(QStringLiteral("Mezera mezi sloupci:"), m_gap);
    fPap->addRow(new QLabel(QStringLiteral("Rozměry v setinách palce."), tPap));
    if (isDetail)
        for (QWidget *w : {static_cast<QWidget *>(m_orientation), static_cast<QWidget *>(m_orientationChange),
                           static_cast<QWidget *>(m_paperW), static_cast<QWidget *>(m_paperH),
                           static_cast<QWidget *>(m_margins[0]), static_cast<QWidget *>(m_margins[1]),
                           static_cast<QWidget *>(m_margins[2]), static_cast<QWidget *>(m_margins[3])})
            w->setEnabled(false);
    m_tabs->addTab(tPap, QStringLiteral("Papír"));

    // Rastr
    auto *tRas = new QWidget(m_tabs);
    auto *fRas = new QFormLayout(tRas);
    m_rasterType = new QComboBox(tRas);
    m_rasterType->addItems({QStringLiteral("Grafický"), QStringLiteral("Znakový")});
    m_rasterType->setCurrentIndex(std::clamp(m_def.grid.rasterType, 0, 1));
    m_rasterX = spin(tRas, m_def.grid.rasterX, 200, 1);
    m_rasterY = spin(tRas, m_def.grid.rasterY, 200, 1);
    m_pitch = new QComboBox(tRas);
    m_pitch->addItems({QStringLiteral("10 znaků/palec"), QStringLiteral("12 znaků/palec"), QStringLiteral("17 znaků/palec")});
    m_pitch->setCurrentIndex(std::clamp(m_def.grid.pitch, 0, 2));
    m_spacing = new QComboBox(tRas);
    m_spacing->addItems({QStringLiteral("6 řádků/palec"), QStringLiteral("4 řádky/palec"), QStringLiteral("3 řádky/palec")});
    m_spacing->setCurrentIndex(std::clamp(m_def.grid.lineSpacing, 0, 2));
    m_showRaster = new QCheckBox(QStringLiteral("Zobrazovat rastr"), tRas);
    m_showRaster->setChecked(m_def.grid.showRaster);
    m_snap = new QCheckBox(QStringLiteral("Zarovnávat do rastru"), tRas);
    m_snap->setChecked(m_def.grid.snapToRaster);
    m_units = new QComboBox(tRas);
    m_units->addItems({QStringLiteral("0,01 palce"), QStringLiteral("0,1 mm"), QStringLiteral("0,1 pica"),
                       QStringLiteral("1 bod"), QStringLiteral("10 twips")});
    m_units->setCurrentIndex(std::clamp(m_def.units, 0, 4));
    fRas->addRow(QStringLiteral("Typ rastru:"), m_rasterType);
    fRas->addRow(QStringLiteral("Rastr X:"), m_rasterX);
    fRas->addRow(QStringLiteral("Rastr Y:"), m_rasterY);
    fRas->addRow(QStringLiteral("Rozteč znaků:"), m_pitch);
    fRas->addRow(QStringLiteral("Řádkování:"), m_spacing);
    fRas->addRow(QString(), m_showRaster);
    fRas->addRow(QString(), m_snap);
    fRas->addRow(QStringLiteral("Měrné jednotky:"), m_units);
    m_tabs->addTab(tRas, QStringLiteral("Rastr"));

    // Oddíly
    auto *tOdd = new QWidget(m_tabs);
    auto *gOdd = new QGridLayout(tOdd);
    gOdd->addWidget(new QLabel(QStringLiteral("Oddíl"), tOdd), 0, 0);
    gOdd->addWidget(new QLabel(QStringLiteral("Tisknout"), tOdd), 0, 1);
    gOdd->addWidget(new QLabel(QStringLiteral("Výška"), tOdd), 0, 2);
    for (int s = 0; s < 5; ++s) {
        gOdd->addWidget(new QLabel(sectionName(s), tOdd), s + 1, 0);
        m_visible[s] = new QCheckBox(tOdd);
        m_visible[s]->setChecked(m_def.sections[size_t(s)].visible);
        m_height[s] = spin(tOdd, m_def.sections[size_t(s)].height);
        gOdd->addWidget(m_visible[s], s + 1, 1);
        gOdd->addWidget(m_height[s], s + 1, 2);
        if (isDetail && (s == skPageHeader || s == skPageFooter)) {
            m_visible[s]->setEnabled(false);
            m_height[s]->setEnabled(false);
        }
    }
    static const struct {
        int section;
        int bit;
        const char *text;
    } kOptions[8] = {{0, 1, "Odstránkovat po začátku sestavy"},     {1, 1, "Na první stránce netisknout hlavu"},
                     {1, 2, "Na poslední stránce netisknout hlavu"}, {2, 1, "Nové tělo na novou stránku"},
                     {3, 1, "Odstránkovat před koncem sestavy"},     {3, 2, "Konec sestavy zarovnat k patě"},
                     {4, 1, "Na poslední stránce netisknout patu"},  {4, 2, "Patu tisknout pouze na první stránce"}};
    for (int i = 0; i < 8; ++i) {
        m_options[i] = new QCheckBox(QString::fromUtf8(kOptions[i].text), tOdd);
        m_options[i]->setChecked(m_def.sections[size_t(kOptions[i].section)].options & kOptions[i].bit);
        m_options[i]->setProperty("section", kOptions[i].section);
        m_options[i]->setProperty("bit", kOptions[i].bit);
        gOdd->addWidget(m_options[i], 7 + i / 2, i % 2 == 0 ? 0 : 1, 1, i % 2 == 0 ? 1 : 2);
    }
    // "no header on the last page" needs the page break before the report end
    auto syncLastHeader = [this] { m_options[2]->setEnabled(m_options[4]->isChecked()); };
    connect(m_options[4], &QCheckBox::toggled, this, syncLastHeader);
    syncLastHeader();
    m_tabs->addTab(tOdd, QStringLiteral("Oddíly"));

    // Skupiny
    auto *tSk = new QWidget(m_tabs);
    auto *hSk = new QHBoxLayout(tSk);
    auto *left = new QVBoxLayout;
    m_groups = new QListWidget(tSk);
    left->addWidget(m_groups);
    auto *btns = new QHBoxLayout;
    auto *ins = new QPushButton(QStringLiteral("Ins"), tSk);
    auto *del = new QPushButton(QStringLiteral("Del"), tSk);
    btns->addWidget(ins);
    btns->addWidget(del);
    left->addLayout(btns);
    hSk->addLayout(left);
    auto *fSk = new QFormLayout;
    m_groupExpr = new QLineEdit(tSk);
    m_groupStartVisible = new QCheckBox(QStringLiteral("Tisknout začátek skupiny"), tSk);
    m_groupStartHeight = spin(tSk, 24);
    m_groupEndVisible = new QCheckBox(QStringLiteral("Tisknout konec skupiny"), tSk);
    m_groupEndHeight = spin(tSk, 24);
    m_groupNewPage = new QCheckBox(QStringLiteral("Novou skupinu na novou stránku"), tSk);
    fSk->addRow(QStringLiteral("Výraz skupiny:"), m_groupExpr);
    fSk->addRow(m_groupStartVisible);
    fSk->addRow(QStringLiteral("Výška začátku:"), m_groupStartHeight);
    fSk->addRow(m_groupEndVisible);
    fSk->addRow(QStringLiteral("Výška konce:"), m_groupEndHeight);
    fSk->addRow(m_groupNewPage);
    hSk->addLayout(fSk, 1);
    m_tabs->addTab(tSk, QStringLiteral("Skupiny"));
    fillGroups();
    connect(m_groups, &QListWidget::currentRowChanged, this, [this](int row) {
        storeGroup(m_groupRow);
        loadGroup(row);
    });
    connect(ins, &QPushButton::clicked, this, [this] {
        storeGroup(m_groupRow);
        TPolSkup &g = m_def.addGroup(QString());
        m_def.sections[size_t(g.startSection())].visible = true;
        m_def.sections[size_t(g.startSection())].height = 24;
        m_def.sections[size_t(g.endSection())].visible = true;
        m_def.sections[size_t(g.endSection())].height = 24;
        m_groupRow = -1;
        fillGroups();
        m_groups->setCurrentRow(m_groups->count() - 1);
    });
    connect(del, &QPushButton::clicked, this, [this] {
        const int row = m_groups->currentRow();
        if (row < 0)
            return;
        if (!showMessage(MessageKind::Question, QStringLiteral("Potvrzení"),
                         QStringLiteral("Opravdu smazat vybranou skupinu včetně případných vložených prvků sestavy?")))
            return;
        m_groupRow = -1;
        m_def.removeGroup(row);
        fillGroups();
        m_groups->setCurrentRow(std::min(row, m_groups->count() - 1));
    });

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

void ReportSettingsDialog::fillGroups()
{
    const QSignalBlocker block(m_groups);
    m_groups->clear();
    for (const TPolSkup &g : m_def.groups)
        m_groups->addItem(g.displayName());
    m_groupRow = -1;
    loadGroup(m_groups->currentRow());
}

void ReportSettingsDialog::loadGroup(int row)
{
    const bool on = row >= 0 && row < int(m_def.groups.size());
    for (QWidget *w : {static_cast<QWidget *>(m_groupExpr), static_cast<QWidget *>(m_groupStartVisible),
                       static_cast<QWidget *>(m_groupStartHeight), static_cast<QWidget *>(m_groupEndVisible),
                       static_cast<QWidget *>(m_groupEndHeight), static_cast<QWidget *>(m_groupNewPage)})
        w->setEnabled(on);
    m_groupRow = on ? row : -1;
    if (!on)
        return;
    const TPolSkup &g = m_def.groups[size_t(row)];
    m_groupExpr->setText(g.expression);
    m_groupStartVisible->setChecked(m_def.sections[size_t(g.startSection())].visible);
    m_groupStartHeight->setValue(m_def.sections[size_t(g.startSection())].height);
    m_groupEndVisible->setChecked(m_def.sections[size_t(g.endSection())].visible);
    m_groupEndHeight->setValue(m_def.sections[size_t(g.endSection())].height);
    m_groupNewPage->setChecked(g.newPage);
}

void ReportSettingsDialog::storeGroup(int row)
{
    if (row < 0 || row >= int(m_def.groups.size()))
        return;
    TPolSkup &g = m_def.groups[size_t(row)];
    g.expression = m_groupExpr->text();
    g.newPage = m_groupNewPage->isChecked();
    m_def.sections[size_t(g.startSection())].visible = m_groupStartVisible->isChecked();
    m_def.sections[size_t(g.startSection())].height = m_groupStartHeight->value();
    m_def.sections[size_t(g.endSection())].visible = m_groupEndVisible->isChecked();
    m_def.sections[size_t(g.endSection())].height = m_groupEndHeight->value();
}

ReportDefinition ReportSettingsDialog::definition() const
{
    auto *self = const_cast<ReportSettingsDialog *>(this);
    self->storeGroup(m_groupRow);
    ReportDefinition d = m_def;
    d.description = m_description->text();
    if (m_orientation->isEnabled()) {
        PageSetup p = d.hasPageSetup ? d.pageSetup : processPageSetup();
        PageSetup q = p;
        q.orientation = m_orientation->currentIndex();
        q.orientationChangeable = m_orientationChange->isChecked();
        q.paperWidth = m_paperW->value();
        q.paperHeight = m_paperH->value();
        q.marginLeft = m_margins[0]->value();
        q.marginRight = m_margins[1]->value();
        q.marginTop = m_margins[2]->value();
        q.marginBottom = m_margins[3]->value();
        if (!(q == p) || d.hasPageSetup) {
            d.pageSetup = q;
            d.hasPageSetup = true;
        }
    }
    d.columns = m_columns->value();
    d.columnGap = m_gap->value();
    d.grid.rasterType = m_rasterType->currentIndex();
    d.grid.rasterX = m_rasterX->value();
    d.grid.rasterY = m_rasterY->value();
    d.grid.pitch = m_pitch->currentIndex();
    d.grid.lineSpacing = m_spacing->currentIndex();
    d.grid.showRaster = m_showRaster->isChecked();
    d.grid.snapToRaster = m_snap->isChecked();
    d.units = m_units->currentIndex();
    for (int s = 0; s < 5; ++s) {
        d.sections[size_t(s)].visible = m_visible[s]->isChecked();
        d.sections[size_t(s)].height = m_height[s]->value();
        d.sections[size_t(s)].options &= ~3;   // other bits are kept as they were
    }
    for (QCheckBox *c : m_options)
        if (c->isChecked())
            d.sections[size_t(c->property("section").toInt())].options |= c->property("bit").toInt();
    return d;
}

} // namespace tz::rep::design
