/*
 * Dialogs of the report designer: a waiting window, an expression editor with a syntax check, a
 * user-function dialog, the paper-format and report-settings dialogs, and the environment dialog.
 * Each dialog copies its input into widgets in the constructor and builds a new value from them on
 * request, starting from a copy of the input so fields without a widget are kept. Lengths are held
 * in hundredths of an inch and shown in the chosen unit through spin boxes that remember the
 * stored value, so an unchanged length is read back exactly. The report-settings dialog edits a
 * private copy of the definition, and group edits are written into that copy when another group is
 * chosen or when definition() is called.
 */
#include "designerdialogs.h"
#include "windowsize.h"

#include "designgeometry.h"
#include "elementproperties.h"
#include "expression.h"
#include "sestava.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <QFontDialog>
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
    // CustomizeWindowHint with only WindowTitleHint gives a title bar without close buttons, so
    // the window goes away only when the code that showed it calls close().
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
    // show() alone only queues the window. raise() puts it above the active window, and
    // processEvents() paints it before the caller starts blocking work.
    show();
    raise();
    QApplication::processEvents();
}

// ---------------------------------------------------------------- expressions

ExpressionCheck checkExpression(const QString &expression, const TSestavaTyp &context)
{
    // Parsed expressions the context keeps are dropped first, so the check sees the report's
    // functions as they stand now, including one just changed in FunctionDialog.
    context.forgetParsedExpressions();
    const EvalResult r = evaluate(expression, &context);
    ExpressionCheck c;
    c.ok = r.ok();
    c.caption = c.ok ? QStringLiteral("Informace") : QStringLiteral("Chyba");
    c.message = exprCheckMessage(r);
    // A position of -1 means no error. A negative error position from the evaluator becomes 0, so
    // the cursor then goes to the start of the text.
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
    // Any edit clears the last verdict, so a shown result always belongs to the current text.
    connect(m_edit, &QPlainTextEdit::textChanged, m_result, &QLabel::clear);

    m_tabs = new QTabWidget(this);
    // Each list item shows one text and inserts another, kept under Qt::UserRole. A double-click
    // inserts that text at the cursor.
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
        // value(i) gives an empty label when fieldLabels is shorter than fieldNames, and then the
        // bare name is shown.
        const QString label = context.fieldLabels.value(i);
        // Fields are inserted as '#name'. The label is shown beside the name only when it is
        // non-empty and differs; for example, name CENA with label "Cena celkem" shows "CENA (Cena
        // celkem)".
        fields.append({label.isEmpty() || label == context.fieldNames[i]
                           ? context.fieldNames[i]
                           : QStringLiteral("%1 (%2)").arg(context.fieldNames[i], label),
                       u'#' + context.fieldNames[i]});
    }
    // Parameters are numbered from 1: the third one shows "3: its value" and inserts "&3".
    for (int i = 0; i < context.Parametry.size(); ++i)
        params.append({QStringLiteral("%1: %2").arg(i + 1).arg(context.Parametry[i]), QStringLiteral("&%1").arg(i + 1)});
    for (const TRadekFunkce &f : context.def.functions)
        functions.append({f.displayText(), u'@' + f.name});
    static const char *const systemNames[] = {"Datum tisku", "Čas tisku", "Číslo řádku", "Číslo strany",
                                              "Celkový počet stran"};
    // The five print variables are %1 to %5.
    for (int i = 0; i < 5; ++i)
        system.append({QString::fromUtf8(systemNames[i]), QStringLiteral("%%1").arg(i + 1)});
    // Each group k, counted from 0, adds two variables: %6+2k for the row number in the group and
    // %7+2k for the group's sequence number. With two groups, the second one gets %8 and %9.
    for (int k = 0; k < int(context.def.groups.size()); ++k) {
        system.append({QStringLiteral("Číslo řádku ve skupině %1").arg(k + 1), QStringLiteral("%%1").arg(6 + 2 * k)});
        system.append({QStringLiteral("Pořadové číslo skupiny %1").arg(k + 1), QStringLiteral("%%1").arg(7 + 2 * k)});
    }
    int count = 0;
    const BuiltinFunction *fns = builtinFunctions(&count);
    // A builtin's template holds argc-1 commas, so argc 3 gives "NAME(,,)" and argc 0 or 1 gives
    // "NAME()". The shown and inserted texts are the same.
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(fns[i].name);
        const QString templ = name + u'(' + QString(std::max(0, fns[i].argc - 1), u',') + u')';
        builtins.append({templ, templ});
    }
    // Operators, the parentheses included, are inserted with one space on each side.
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
    // expression() turns each newline into one space, so the checked text is as long as the
    // editor's. The error position therefore maps straight onto the cursor.
    const ExpressionCheck c = checkExpression(expression(), m_context);
    m_result->setText(c.message);
    // The verdict shows twice: as coloured text under the editor and in a message box.
    m_result->setStyleSheet(c.ok ? QStringLiteral("color: #006000") : QStringLiteral("color: #b00000"));
    showMessage(c.ok ? MessageKind::Information : MessageKind::Error, c.caption, c.message);
    if (!c.ok) {
        QTextCursor cur = m_edit->textCursor();
        // The position is clamped to the text length, so a position past the end puts the cursor
        // at the end.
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
        // The cursor moves back by the characters after '('. For example, "SUM(,)" is 6 long with
        // '(' at 3, so it moves back 6-3-1 = 2 and lands just after the '('.
        cur.setPosition(cur.position() - int(text.size() - text.indexOf(u'(') - 1));
        m_edit->setTextCursor(cur);
    }
    // Focus goes back to the editor, so a double-click in a list lets the user go on typing.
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
    // Index 0 is a number and 1 is a string. A stored type outside 0..1 is shown as the nearest
    // one, and function() then writes that index back.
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
        // Only an accepted editor replaces the field, with its newline-free text, so cancelling
        // keeps what was typed here.
        if (ed.exec() == QDialog::Accepted)
            m_expression->setText(ed.expression());
    });
    m_initial = new QLineEdit(f.initialValue, this);
    m_reset = new QComboBox(this);
    m_reset->addItem(QStringLiteral("Sestavy"));
    m_reset->addItem(QStringLiteral("Stránky"));
    // The reset choices are 0 for the report, 1 for the page, then 2+k for group k+1. With three
    // groups, "Skupiny 3" is index 4.
    for (int k = 0; k < int(context.def.groups.size()); ++k)
        m_reset->addItem(QStringLiteral("Skupiny %1").arg(k + 1));
    // The clamp uses the item count, so a reset that names a group which no longer exists shows
    // the last group.
    m_reset->setCurrentIndex(std::clamp(f.reset, 0, m_reset->count() - 1));
    m_processing = new QComboBox(this);
    m_processing->addItems({QStringLiteral("(Žádné)"), QStringLiteral("Počet"), QStringLiteral("Součet"),
                            QStringLiteral("Průměr"), QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                            QStringLiteral("Směrodat.odch."), QStringLiteral("Relat.sm.odch.")});
    // The processing choices are indexes 0..7 in the order added, with 0 meaning none. A stored
    // value outside that range is shown clamped.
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
    // The range is set first, so setValue clamps a stored width into 1..99. The decimals are
    // clamped into 0..18 the same way, and function() returns the clamped values.
    m_width->setValue(f.width);
    m_decimals = new QSpinBox(m_numeric);
    m_decimals->setRange(0, 18);
    m_decimals->setValue(f.decimals);
    nf->addRow(QStringLiteral("Formát:"), m_format);
    nf->addRow(QStringLiteral("Celkový počet znaků:"), m_width);
    nf->addRow(QStringLiteral("Počet desetinných míst:"), m_decimals);
    lay->addWidget(m_numeric);
    connect(m_type, &QComboBox::currentIndexChanged, this, &FunctionDialog::typeChanged);
    // Called once here so a string function opens with the numeric-format box already hidden.
    typeChanged();

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A blank name, even if it is only spaces, keeps the dialog open instead of accepting.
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
    // Starts from the function passed in, so members this dialog has no widget for are returned
    // unchanged.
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
    // The range is set before the value because a QSpinBox starts at 0..99, and a value such as
    // 120 would otherwise be clamped before the wider range exists.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// A length in the designer's unit. The value read back is the stored one
// while the shown number was not changed, so opening and closing the dialog
// never rounds a length.
QDoubleSpinBox *unitSpin(QWidget *parent, int hundredths, int unit, const QString &name = {})
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    // Unit 0 is shown in whole numbers and every other unit with one decimal.
    s->setDecimals(unit == 0 ? 0 : 1);
    // The top of the range is 20000 hundredths, that is 200 inches, converted into the unit shown.
    s->setRange(0, toUnit(20000, unit));
    s->setValue(toUnit(hundredths, unit));
    // The stored integer, the exact double shown for it and the unit ride on the box as
    // properties, and hundredthsOf reads them back.
    s->setProperty("stored", hundredths);
    s->setProperty("shown", s->value());
    s->setProperty("unit", unit);
    return s;
}
int hundredthsOf(const QDoubleSpinBox *s)
{
    // While the box still shows exactly the value set for it, the stored integer is returned.
    // After any change, the shown value is converted back through fromUnit and may be rounded.
    if (s->value() == s->property("shown").toDouble())
        return s->property("stored").toInt();
    return fromUnit(s->value(), s->property("unit").toInt());
}
void setHundredths(QDoubleSpinBox *s, int hundredths)
{
    // setValue can emit valueChanged before the properties below change, so a handler reading
    // hundredthsOf at that moment gets the converted value. formatChosen guards against this with
    // m_syncingFormat.
    s->setValue(toUnit(hundredths, s->property("unit").toInt()));
    s->setProperty("stored", hundredths);
    s->setProperty("shown", s->value());
}
} // namespace

// ---------------------------------------------------------------- paper format

PaperFormatDialog::PaperFormatDialog(const TFormatPapiru &f, int unit, bool readOnly, QWidget *parent)
    : QDialog(parent), m_unit(unit)
{
    setWindowTitle(QStringLiteral("Formát papíru"));
    auto *form = new QFormLayout(this);
    m_name = new QLineEdit(f.name, this);
    m_name->setObjectName(QStringLiteral("nazevFormatu"));
    // The name is limited to 31 characters here, and format() also cuts it to 31.
    m_name->setMaxLength(31);
    m_width = unitSpin(this, f.width, unit, QStringLiteral("sirkaFormatu"));
    m_height = unitSpin(this, f.height, unit, QStringLiteral("vyskaFormatu"));
    form->addRow(QStringLiteral("Název formátu:"), m_name);
    form->addRow(QStringLiteral("Šířka papíru:"), m_width);
    form->addRow(QStringLiteral("Výška papíru:"), m_height);
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_width), static_cast<QWidget *>(m_height)})
        w->setEnabled(!readOnly);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *end = buttons->addButton(QStringLiteral("Konec"), QDialogButtonBox::AcceptRole);
    end->setObjectName(QStringLiteral("konec"));
    buttons->addButton(QStringLiteral("Zpět"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this, readOnly] {
        // Read-only mode accepts without checks, because nothing could have been entered.
        if (readOnly) {
            accept();
            return;
        }
        if (m_name->text().trimmed().isEmpty()) {
            showMessage(MessageKind::Warning, QStringLiteral("Varování"), QStringLiteral("Zadejte název formátu."));
            return;
        }
        // Each side must be at least 10 hundredths, the 0.1 inch named in the message. The check
        // uses the values as they would be returned.
        if (hundredthsOf(m_width) < 10 || hundredthsOf(m_height) < 10) {
            showMessage(MessageKind::Warning, QStringLiteral("Varování"),
                        QStringLiteral("Šířka i výška papíru musí být alespoň 0,1 palce."));
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

TFormatPapiru PaperFormatDialog::format() const
{
    // The name is trimmed before being cut, so surrounding spaces do not count toward the 31
    // characters.
    return {m_name->text().trimmed().left(31), hundredthsOf(m_width), hundredthsOf(m_height)};
}

ReportSettingsDialog::ReportSettingsDialog(const TSestavaTyp &report, bool isDetail, const QString &iniPath,
                                           const QString &file, const ComponentSettings &component, QWidget *parent)
    : QDialog(parent), m_def(report.def), m_report(report), m_iniPath(iniPath), m_unit(std::clamp(report.def.units, 0, 4))
{
    setWindowTitle(QStringLiteral("Nastavení parametrů sestavy"));
    auto *lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    lay->addWidget(m_tabs);
    // User formats are loaded only when there is a settings path. Without one, adding or removing
    // a format changes only this dialog's list.
    if (!iniPath.isEmpty())
        m_formats.loadUserFormats(iniPath);

    // Sestava
    auto *tSest = new QWidget(m_tabs);
    auto *fSest = new QFormLayout(tSest);
    // An empty file name means the definition is held by the program rather than in a file.
    auto *fileLabel = new QLabel(file.isEmpty() ? QStringLiteral("(předloha součástí programu)") : file, tSest);
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileLabel->setWordWrap(true);
    fSest->addRow(QStringLiteral("Soubor:"), fileLabel);
    m_description = new QLineEdit(m_def.description, tSest);
    m_description->setObjectName(QStringLiteral("popis"));
    fSest->addRow(QStringLiteral("Popis sestavy:"), m_description);
    m_copies = spin(tSest, component.copies, 999, 1);
    m_copies->setObjectName(QStringLiteral("kopie"));
    fSest->addRow(QStringLiteral("Počet kopií:"), m_copies);
    m_firstPage = spin(tSest, component.startPage, 9999, 1);
    m_firstPage->setObjectName(QStringLiteral("odStranky"));
    m_lastPage = spin(tSest, component.endPage, 9999, 1);
    m_lastPage->setObjectName(QStringLiteral("doStranky"));
    fSest->addRow(QStringLiteral("Tisknout od stránky:"), m_firstPage);
    fSest->addRow(QStringLiteral("Do stránky:"), m_lastPage);
    // A value of 0 is shown as "bez omezení" through the special value text, which a spin box
    // displays at its minimum.
    m_maxRecords = spin(tSest, component.maxRecords, 999999, 0);
    m_maxRecords->setObjectName(QStringLiteral("maxZaznamu"));
    m_maxRecords->setSpecialValueText(QStringLiteral("bez omezení"));
    fSest->addRow(QStringLiteral("Nejvýše záznamů:"), m_maxRecords);
    m_oneRecord = new QCheckBox(QStringLiteral("Tisknout pouze jeden záznam"), tSest);
    m_oneRecord->setObjectName(QStringLiteral("jedenZaznam"));
    m_oneRecord->setChecked(component.oneRecord);
    fSest->addRow(m_oneRecord);
    m_tabs->addTab(tSest, QStringLiteral("Sestava"));

    // Papír
    auto *tPap = new QWidget(m_tabs);
    auto *fPap = new QFormLayout(tPap);
    // The definition's own page setup is used when it has one, and the process's setup otherwise.
    // definition() stores a setup only when it changed or was already there.
    const PageSetup &p = m_def.hasPageSetup ? m_def.pageSetup : processPageSetup();
    auto *formatRow = new QHBoxLayout;
    m_format = new QComboBox(tPap);
    m_format->setObjectName(QStringLiteral("formatPapiru"));
    m_format->setMinimumWidth(220);
    formatRow->addWidget(m_format, 1);
    // Each button is paired with the member slot it runs.
    const std::pair<const char *, void (ReportSettingsDialog::*)()> formatButtons[3] = {
        {"Ukaž", &ReportSettingsDialog::showFormat},
        {"Přidej", &ReportSettingsDialog::addFormat},
        {"Vynech", &ReportSettingsDialog::removeFormat}};
    const char *const formatButtonNames[3] = {"ukaz", "pridej", "vynech"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(formatButtons[i].first), tPap);
        b->setObjectName(QString::fromLatin1(formatButtonNames[i]));
        connect(b, &QPushButton::clicked, this, formatButtons[i].second);
        formatRow->addWidget(b);
    }
    fPap->addRow(QStringLiteral("Formát papíru:"), formatRow);
    m_orientation = new QComboBox(tPap);
    m_orientation->setObjectName(QStringLiteral("orientace"));
    m_orientation->addItems({QStringLiteral("na výšku"), QStringLiteral("na šířku")});
    m_orientation->setCurrentIndex(std::clamp(p.orientation, 0, 1));
    m_orientationChange = new QCheckBox(QStringLiteral("Povolit změnu orientace"), tPap);
    m_orientationChange->setObjectName(QStringLiteral("zmenaOrientace"));
    m_orientationChange->setChecked(p.orientationChangeable);
    m_paperW = unitSpin(tPap, p.paperWidth, m_unit, QStringLiteral("sirkaPapiru"));
    m_paperH = unitSpin(tPap, p.paperHeight, m_unit, QStringLiteral("vyskaPapiru"));
    const int margins[4] = {p.marginLeft, p.marginRight, p.marginTop, p.marginBottom};
    const char *const marginNames[4] = {"Levý okraj:", "Pravý okraj:", "Horní okraj:", "Dolní okraj:"};
    const char *const marginObjects[4] = {"okrajVlevo", "okrajVpravo", "okrajNahore", "okrajDole"};
    fPap->addRow(QStringLiteral("Orientace:"), m_orientation);
    fPap->addRow(QString(), m_orientationChange);
    fPap->addRow(QStringLiteral("Šířka papíru:"), m_paperW);
    fPap->addRow(QStringLiteral("Výška papíru:"), m_paperH);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = unitSpin(tPap, margins[i], m_unit, QString::fromLatin1(marginObjects[i]));
        fPap->addRow(QString::fromUtf8(marginNames[i]), m_margins[i]);
    }
    m_columns = spin(tPap, m_def.columns, 20, 1);
    m_columns->setObjectName(QStringLiteral("sloupce"));
    m_gap = unitSpin(tPap, m_def.columnGap, m_unit, QStringLiteral("mezera"));
    fPap->addRow(QStringLiteral("Počet sloupců tisku:"), m_columns);
    fPap->addRow(QStringLiteral("Mezera mezi sloupci:"), m_gap);
    fPap->addRow(new QLabel(QStringLiteral("Délky v jednotkách %1.").arg(unitName(m_unit)), tPap));
    // Run after the width and height boxes exist, because with -1 the format is looked up by their
    // size.
    fillFormats(-1);
    // activated fires only on the user's choice, not on the setCurrentIndex calls in fillFormats
    // and sizeEdited.
    connect(m_format, &QComboBox::activated, this, &ReportSettingsDialog::formatChosen);
    connect(m_paperW, &QDoubleSpinBox::valueChanged, this, &ReportSettingsDialog::sizeEdited);
    connect(m_paperH, &QDoubleSpinBox::valueChanged, this, &ReportSettingsDialog::sizeEdited);
    // For a detail report, the page setup belongs to the main report, so its widgets are disabled.
    // definition() and accept() test isEnabled to skip them.
    if (isDetail)
        for (QWidget *w : {static_cast<QWidget *>(m_orientation), static_cast<QWidget *>(m_orientationChange),
                           static_cast<QWidget *>(m_paperW), static_cast<QWidget *>(m_paperH),
                           static_cast<QWidget *>(m_format), static_cast<QWidget *>(m_margins[0]),
                           static_cast<QWidget *>(m_margins[1]), static_cast<QWidget *>(m_margins[2]),
                           static_cast<QWidget *>(m_margins[3])})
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
    auto *bg = new QGroupBox(QStringLiteral("Pozadí"), tRas);
    auto *fBg = new QFormLayout(bg);
    const Background &b = m_def.background;
    m_bgDefault = new QCheckBox(QStringLiteral("Výchozí nastavení"), bg);
    m_bgDefault->setObjectName(QStringLiteral("pozadiVychozi"));
    m_bgDefault->setToolTip(QStringLiteral("O tisku pozadí rozhoduje program, který sestavu tiskne"));
    // The checkbox shows the opposite of own: checked means the printing program decides about the
    // background.
    m_bgDefault->setChecked(!b.own);
    m_bgPrint = new QCheckBox(QStringLiteral("Tisknout pozadí"), bg);
    m_bgPrint->setObjectName(QStringLiteral("pozadiTisk"));
    m_bgPrint->setChecked(b.print);
    auto *bgRow = new QHBoxLayout;
    m_bgFile = new QLineEdit(b.fileName, bg);
    m_bgFile->setObjectName(QStringLiteral("pozadiSoubor"));
    auto *browse = new QPushButton(QStringLiteral("..."), bg);
    browse->setMaximumWidth(32);
    bgRow->addWidget(m_bgFile, 1);
    bgRow->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this, file] {
        // The file dialog starts in the definition's folder, or in its own default folder when
        // there is no file.
        const QString folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Obrázek pozadí"), folder,
                                                       QStringLiteral("Obrázky (*.bmp *.png *.jpg *.jpeg *.gif)"));
        if (f.isEmpty())
            return;
        // a picture beside the definition is kept by its name only
        m_bgFile->setText(!folder.isEmpty() && QFileInfo(f).absolutePath() == folder ? QFileInfo(f).fileName() : f);
    });
    m_bgWhole = new QCheckBox(QStringLiteral("Celý papír"), bg);
    m_bgWhole->setObjectName(QStringLiteral("pozadiCelyPapir"));
    // Whole paper is the opposite of limited.
    m_bgWhole->setChecked(!b.limited);
    fBg->addRow(m_bgDefault);
    fBg->addRow(m_bgPrint);
    fBg->addRow(QStringLiteral("Soubor:"), bgRow);
    fBg->addRow(m_bgWhole);
    auto *place = new QGridLayout;
    const int bgValues[4] = {b.left, b.top, b.width, b.height};
    const char *const bgCaptions[4] = {"Zleva:", "Shora:", "Šířka:", "Výška:"};
    const char *const bgNames[4] = {"pozadiX", "pozadiY", "pozadiSirka", "pozadiVyska"};
    // The four boxes form a 2x2 grid with a label column before each box: left and top on the
    // first row, width and height on the second.
    for (int i = 0; i < 4; ++i) {
        m_bgBox[i] = unitSpin(bg, bgValues[i], m_unit, QString::fromLatin1(bgNames[i]));
        place->addWidget(new QLabel(QString::fromUtf8(bgCaptions[i]), bg), i / 2, (i % 2) * 2);
        place->addWidget(m_bgBox[i], i / 2, (i % 2) * 2 + 1);
    }
    fBg->addRow(place);
    fBg->addRow(new QLabel(QStringLiteral("Délky v jednotkách %1; šířka a výška 0 = rozměr papíru.").arg(unitName(m_unit)), bg));
    // Printing can be chosen only for the report's own background setting, and the placement boxes
    // work only when the background does not cover the whole paper.
    auto syncBackground = [this] {
        m_bgPrint->setEnabled(!m_bgDefault->isChecked());
        for (QDoubleSpinBox *s : m_bgBox)
            s->setEnabled(!m_bgWhole->isChecked());
    };
    connect(m_bgDefault, &QCheckBox::toggled, this, syncBackground);
    connect(m_bgWhole, &QCheckBox::toggled, this, syncBackground);
    // Called once so the enabled states match the loaded values before any toggle.
    syncBackground();
    fRas->addRow(bg);
    m_tabs->addTab(tRas, QStringLiteral("Rastr"));

    // Oddíly
    auto *tOdd = new QWidget(m_tabs);
    auto *gOdd = new QGridLayout(tOdd);
    gOdd->addWidget(new QLabel(QStringLiteral("Oddíl"), tOdd), 0, 0);
    gOdd->addWidget(new QLabel(QStringLiteral("Tisknout"), tOdd), 0, 1);
    gOdd->addWidget(new QLabel(QStringLiteral("Výška"), tOdd), 0, 2);
    // Sections 0..4 are the fixed ones. Their heights use spin's default range 0..9999.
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
    // Each option is one bit, 1 or 2, of one fixed section's options. definition() clears those
    // two bits in every fixed section and sets them again from these boxes.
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
        // The options pair up on rows 7 to 10. Even ones go in column 0, and odd ones in column 1,
        // spanning two columns.
        gOdd->addWidget(m_options[i], 7 + i / 2, i % 2 == 0 ? 0 : 1, 1, i % 2 == 0 ? 1 : 2);
    }
    // "no header on the last page" needs the page break before the report end
    auto syncLastHeader = [this] { m_options[2]->setEnabled(m_options[4]->isChecked()); };
    connect(m_options[4], &QCheckBox::toggled, this, syncLastHeader);
    // This only enables or disables the box. A checked box that is disabled keeps its state, and
    // definition() still writes it.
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
    // A height of 24 is shown until a group is loaded, and Ins gives new groups the same height.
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
        // The editors still hold the previous group, so they are stored into m_groupRow before the
        // new row is loaded.
        storeGroup(m_groupRow);
        loadGroup(row);
    });
    connect(ins, &QPushButton::clicked, this, [this] {
        // The current group's edits are saved before the list is rebuilt.
        storeGroup(m_groupRow);
        // The new group has an empty expression, and its start and end sections start visible with
        // height 24.
        TPolSkup &g = m_def.addGroup(QString());
        m_def.sections[size_t(g.startSection())].visible = true;
        m_def.sections[size_t(g.startSection())].height = 24;
        m_def.sections[size_t(g.endSection())].visible = true;
        m_def.sections[size_t(g.endSection())].height = 24;
        m_groupRow = -1;
        fillGroups();
        // Selecting the new last row emits currentRowChanged. The previous group was already
        // stored and m_groupRow is -1, so this only loads the new group.
        m_groups->setCurrentRow(m_groups->count() - 1);
    });
    connect(del, &QPushButton::clicked, this, [this] {
        const int row = m_groups->currentRow();
        if (row < 0)
            return;
        if (!showMessage(MessageKind::Question, QStringLiteral("Potvrzení"),
                         QStringLiteral("Opravdu smazat vybranou skupinu včetně případných vložených prvků sestavy?")))
            return;
        // m_groupRow is reset before removal so the deleted group's editors are not stored into
        // the group that moves into its row.
        m_groupRow = -1;
        m_def.removeGroup(row);
        fillGroups();
        // The same row is selected again, or the new last one. With no groups left the row is -1,
        // and loadGroup disables the editors.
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
    // Signals are blocked so that clearing the list does not run the row-change handler, which
    // would store the editors into a stale row.
    const QSignalBlocker block(m_groups);
    m_groups->clear();
    for (const TPolSkup &g : m_def.groups)
        m_groups->addItem(g.displayName());
    m_groupRow = -1;
    // Loads whatever row is current after the refill, and disables the editors when there is none.
    loadGroup(m_groups->currentRow());
}

void ReportSettingsDialog::loadGroup(int row)
{
    // Any row outside the groups, -1 included, disables the editors and leaves m_groupRow at -1.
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
    // A group's start and end are sections of m_def, found through startSection() and
    // endSection(), so their visibility and height live there and not in the group.
    m_groupStartVisible->setChecked(m_def.sections[size_t(g.startSection())].visible);
    m_groupStartHeight->setValue(m_def.sections[size_t(g.startSection())].height);
    m_groupEndVisible->setChecked(m_def.sections[size_t(g.endSection())].visible);
    m_groupEndHeight->setValue(m_def.sections[size_t(g.endSection())].height);
    m_groupNewPage->setChecked(g.newPage);
}

void ReportSettingsDialog::storeGroup(int row)
{
    // Out-of-range rows, -1 included, are ignored, so callers may pass m_groupRow without checking
    // it.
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
    // Group edits reach m_def only on a row change, so the current group is flushed first. That is
    // why this const method changes the dialog's own copy.
    self->storeGroup(m_groupRow);
    ReportDefinition d = m_def;
    d.description = m_description->text();
    // The page setup is skipped when its widgets are disabled, as they are for a detail report.
    if (m_orientation->isEnabled()) {
        PageSetup p = d.hasPageSetup ? d.pageSetup : processPageSetup();
        PageSetup q = p;
        q.orientation = m_orientation->currentIndex();
        q.orientationChangeable = m_orientationChange->isChecked();
        q.paperWidth = hundredthsOf(m_paperW);
        q.paperHeight = hundredthsOf(m_paperH);
        q.marginLeft = hundredthsOf(m_margins[0]);
        q.marginRight = hundredthsOf(m_margins[1]);
        q.marginTop = hundredthsOf(m_margins[2]);
        q.marginBottom = hundredthsOf(m_margins[3]);
        // A setup is stored only when it differs from the starting one or the definition already
        // had its own. An untouched definition that used the process's setup keeps relying on it.
        if (!(q == p) || d.hasPageSetup) {
            d.pageSetup = q;
            d.hasPageSetup = true;
        }
    }
    // Columns, gap, background and grid are written even for a detail report, because their
    // widgets stay enabled there.
    d.columns = m_columns->value();
    d.columnGap = hundredthsOf(m_gap);
    d.background.own = !m_bgDefault->isChecked();
    d.background.print = m_bgPrint->isChecked();
    d.background.fileName = m_bgFile->text().trimmed();
    d.background.limited = !m_bgWhole->isChecked();
    d.background.left = hundredthsOf(m_bgBox[0]);
    d.background.top = hundredthsOf(m_bgBox[1]);
    d.background.width = hundredthsOf(m_bgBox[2]);
    d.background.height = hundredthsOf(m_bgBox[3]);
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
    // Each checked option ORs its bit back into its section, after the two bits were cleared
    // above.
    for (QCheckBox *c : m_options)
        if (c->isChecked())
            d.sections[size_t(c->property("section").toInt())].options |= c->property("bit").toInt();
    return d;
}

// A replaceable function that returns the printer's minimum margins in hundredths of an inch, or
// nothing. The default reads the system's default printer and returns nothing when there is none.
std::function<std::optional<QMargins>()> ReportSettingsDialog::printerMinimumMargins = []() -> std::optional<QMargins> {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return std::nullopt;
    QPrinter printer(info);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Inch);
    const QMarginsF m = layout.minimumMargins();
    // Each margin is rounded up to whole hundredths. The small epsilon keeps a value such as 0.25
    // inch, computed as 25.0000001 hundredths, at 25 instead of 26. QMargins takes left, top,
    // right, bottom.
    auto h = [](qreal inch) { return int(std::ceil(inch * 100 - 1e-6)); };
    return QMargins(h(m.left()), h(m.top()), h(m.right()), h(m.bottom()));
};

void ReportSettingsDialog::accept()
{
    // margins smaller than the printer can print: offered to be widened
    if (m_margins[0]->isEnabled() && printerMinimumMargins) {
        // The check is skipped when the function is empty, returns nothing or the margins are
        // disabled.
        if (const std::optional<QMargins> min = printerMinimumMargins()) {
            // Reordered to left, right, top, bottom to match m_margins.
            const int minimum[4] = {min->left(), min->right(), min->top(), min->bottom()};
            bool smaller = false;
            for (int i = 0; i < 4; ++i)
                smaller = smaller || hundredthsOf(m_margins[i]) < minimum[i];
            // Only the margins below the printer's minimum are raised, and only after a yes. The
            // dialog closes either way.
            if (smaller
                && showMessage(MessageKind::Question, QStringLiteral("Potvrzení"),
                               QStringLiteral("Nastavené okraje tisku jsou menší, než umožňuje připojená tiskárna. "
                                              "Upravit velikost okrajů podle možností tiskárny?")))
                for (int i = 0; i < 4; ++i)
                    if (hundredthsOf(m_margins[i]) < minimum[i])
                        setHundredths(m_margins[i], minimum[i]);
        }
    }
    QDialog::accept();
}

ComponentSettings ReportSettingsDialog::component() const
{
    // The end page is never below the start page: from 5 to 3 gives 5 to 5.
    return {.copies = m_copies->value(),
            .startPage = m_firstPage->value(),
            .endPage = std::max(m_firstPage->value(), m_lastPage->value()),
            .maxRecords = m_maxRecords->value(),
            .oneRecord = m_oneRecord->isChecked()};
}

void ReportSettingsDialog::fillFormats(int select)
{
    const QSignalBlocker block(m_format);
    m_format->clear();
    // Entry 0 is the custom size with data -1. Every other entry carries its index in the format
    // list, so findData maps indexes to combo rows.
    m_format->addItem(QStringLiteral("(vlastní rozměr)"), -1);
    const auto &list = m_formats.formats();
    for (int i = 0; i < list.size(); ++i)
        m_format->addItem(i < TListFormatu::kBuiltInCount ? list[i].name : list[i].name + QStringLiteral(" *"), i);
    if (select < 0)
        select = m_formats.find(hundredthsOf(m_paperW), hundredthsOf(m_paperH));
    m_format->setCurrentIndex(m_format->findData(select));
}

void ReportSettingsDialog::formatChosen()
{
    // A negative index, the custom entry, and any stale index leave the size alone.
    const int i = m_format->currentData().toInt();
    if (i < 0 || i >= m_formats.formats().size())
        return;
    const TFormatPapiru &f = m_formats.formats()[i];
    // The flag stops sizeEdited from re-matching between the two sets, when the width is new and
    // the height is still old.
    m_syncingFormat = true;
    setHundredths(m_paperW, f.width);
    setHundredths(m_paperH, f.height);
    m_syncingFormat = false;
}

void ReportSettingsDialog::sizeEdited()
{
    // Any user change to the width or height re-matches the combo.
    if (m_syncingFormat)
        return;
    const QSignalBlocker block(m_format);
    const int found = m_formats.find(hundredthsOf(m_paperW), hundredthsOf(m_paperH));
    m_format->setCurrentIndex(m_format->findData(found));
}

void ReportSettingsDialog::showFormat()
{
    const int i = m_format->currentData().toInt();
    // The custom entry is shown as a format with the current paper size.
    const TFormatPapiru f = (i >= 0 && i < m_formats.formats().size())
        ? m_formats.formats()[i]
        : TFormatPapiru{QStringLiteral("(vlastní rozměr)"), hundredthsOf(m_paperW), hundredthsOf(m_paperH)};
    PaperFormatDialog dlg(f, m_unit, true, this);
    dlg.exec();
}

void ReportSettingsDialog::addFormat()
{
    // The new format starts with the current paper size and an empty name.
    PaperFormatDialog dlg({QString(), hundredthsOf(m_paperW), hundredthsOf(m_paperH)}, m_unit, false, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const TFormatPapiru f = dlg.format();
    m_formats.add(f);
    QString error;
    // A failed save is reported, but the format stays in this dialog's list.
    if (!m_iniPath.isEmpty() && !m_formats.saveUserFormats(m_iniPath, &error))
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    QStringLiteral("Formát papíru se nepodařilo uložit do souboru „%1“.\n%2").arg(m_iniPath, error));
    const int index = int(m_formats.formats().size()) - 1;
    // The new format is last in the list. It is selected and its size applied, like a user choice.
    fillFormats(index);
    formatChosen();
}

void ReportSettingsDialog::removeFormat()
{
    const int i = m_format->currentData().toInt();
    // This also refuses -1, the custom entry, so only user formats can be removed.
    if (i < TListFormatu::kBuiltInCount) {
        showMessage(MessageKind::Information, QStringLiteral("Informace"),
                    QStringLiteral("Vynechat lze jen uživatelský formát papíru."));
        return;
    }
    if (!showMessage(MessageKind::Question, QStringLiteral("Potvrzení"), QStringLiteral("Zrušit vybraný uživatelský formát?")))
        return;
    m_formats.remove(i);
    QString error;
    if (!m_iniPath.isEmpty() && !m_formats.saveUserFormats(m_iniPath, &error))
        showMessage(MessageKind::Error, QStringLiteral("Chyba"),
                    QStringLiteral("Formát papíru se nepodařilo uložit do souboru „%1“.\n%2").arg(m_iniPath, error));
    // After removal, the combo is matched again against the current size.
    fillFormats(-1);
}

// ---------------------------------------------------------------- environment

const QList<int> &zoomEntries()
{
    // DesignerSettings::zoomEntry is an index into this list: 6 is 100 %.
    static const QList<int> z = {30, 40, 50, 60, 75, 90, 100, 125, 150, 200};
    return z;
}

EnvironmentDialog::EnvironmentDialog(const DesignerSettings &settings, QWidget *parent) : QDialog(parent), m_s(settings)
{
    setWindowTitle(QStringLiteral("Prostředí editoru sestav"));
    auto *lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    lay->addWidget(m_tabs);
    // These helpers build one widget each, named by the settings key, with its starting value.
    auto check = [](QWidget *parent, const char *key, const QString &text, bool on) {
        auto *c = new QCheckBox(text, parent);
        c->setObjectName(QString::fromLatin1(key));
        c->setChecked(on);
        return c;
    };
    auto number = [](QWidget *parent, const char *key, int value, int lo, int hi) {
        auto *s = new QSpinBox(parent);
        s->setObjectName(QString::fromLatin1(key));
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    };
    auto combo = [](QWidget *parent, const char *key, const QStringList &items, int index) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(key));
        c->addItems(items);
        // A stored index outside the list is shown clamped. settings() then writes back the
        // clamped index.
        c->setCurrentIndex(std::clamp(index, 0, int(items.size()) - 1));
        return c;
    };

    // Prostředí
    auto *tEnv = new QWidget(m_tabs);
    auto *fEnv = new QFormLayout(tEnv);
    m_undo = number(tEnv, "PocetUndo", m_s.undoSteps, 1, 999);
    fEnv->addRow(QStringLiteral("Maximální počet kroků sledování změn:"), m_undo);
    m_undoSave = check(tEnv, "UndoSave", QStringLiteral("Sledovat změny i po uložení na disk"), m_s.keepUndoAfterSave);
    m_deleteOne = check(tEnv, "MazaniJedne", QStringLiteral("Potvrdit mazání jednoho prvku"), m_s.confirmDeleteOne);
    m_deleteMany = check(tEnv, "MazaniVice", QStringLiteral("Potvrdit mazání více prvků"), m_s.confirmDeleteMany);
    m_tree = check(tEnv, "ShowTree", QStringLiteral("Zobrazit strom prvků předlohy"), m_s.showTree);
    m_labels = check(tEnv, "PopisyPol", QStringLiteral("Místo názvů položek používat popisy"), m_s.fieldLabels);
    m_sortFonts = check(tEnv, "PismaAbec", QStringLiteral("Nabídku písem řadit podle abecedy"), m_s.sortFonts);
    m_moveOutside = check(tEnv, "PosunMimo", QStringLiteral("Povolit přesun prvku mimo oddíl"), m_s.moveOutside);
    for (QCheckBox *c : {m_undoSave, m_deleteOne, m_deleteMany, m_tree, m_labels, m_sortFonts, m_moveOutside})
        fEnv->addRow(c);
    QStringList zooms;
    for (int z : zoomEntries())
        zooms << QStringLiteral("%1 %").arg(z);
    m_zoom = combo(tEnv, "ImplMeritko", zooms, m_s.zoomEntry);
    fEnv->addRow(QStringLiteral("Měřítko po otevření:"), m_zoom);
    m_trackingH = check(tEnv, "TrackingH", QStringLiteral("Překreslovat při vodorovném posunu"), m_s.trackingH);
    m_trackingV = check(tEnv, "TrackingV", QStringLiteral("Překreslovat při svislém posunu"), m_s.trackingV);
    fEnv->addRow(m_trackingH);
    fEnv->addRow(m_trackingV);
    m_tabs->addTab(tEnv, QStringLiteral("Prostředí"));

    // Rastr
    auto *tRas = new QWidget(m_tabs);
    auto *fRas = new QFormLayout(tRas);
    m_showRaster = check(tRas, "RastrZobrazovat", QStringLiteral("Zobrazovat rastr"), m_s.showRaster);
    m_snap = check(tRas, "RastrZarovnavat", QStringLiteral("Zarovnávat do rastru"), m_s.snapToRaster);
    fRas->addRow(m_showRaster);
    fRas->addRow(m_snap);
    m_rasterX = number(tRas, "RastrX", m_s.rasterX, 1, 200);
    m_rasterY = number(tRas, "RastrY", m_s.rasterY, 1, 200);
    fRas->addRow(QStringLiteral("Rastr vodorovně (setiny palce):"), m_rasterX);
    fRas->addRow(QStringLiteral("Rastr svisle (setiny palce):"), m_rasterY);
    m_units = combo(tRas, "UseUnits",
                    {QStringLiteral("0,01 palce"), QStringLiteral("0,1 mm"), QStringLiteral("0,1 pica"),
                     QStringLiteral("1 bod"), QStringLiteral("10 twips")},
                    m_s.units);
    fRas->addRow(QStringLiteral("Výchozí měrné jednotky:"), m_units);
    m_rulersLR = check(tRas, "ShowRulesLR", QStringLiteral("Zobrazit svislá pravítka vzdáleností"), m_s.rulersLR);
    m_rulersTB = check(tRas, "ShowRulesTB", QStringLiteral("Zobrazit vodorovná pravítka vzdáleností"), m_s.rulersTB);
    fRas->addRow(m_rulersLR);
    fRas->addRow(m_rulersTB);
    m_tabs->addTab(tRas, QStringLiteral("Rastr"));

    // Předvolby
    auto *tPre = new QWidget(m_tabs);
    auto *fPre = new QFormLayout(tPre);
    m_width = number(tPre, "ImplSirka", m_s.newWidth, 3, 5000);
    m_height = number(tPre, "ImplVyska", m_s.newHeight, 3, 5000);
    fPre->addRow(QStringLiteral("Šířka položky:"), m_width);
    fPre->addRow(QStringLiteral("Výška položky:"), m_height);
    const QStringList aligns{QStringLiteral("Vlevo"), QStringLiteral("Vpravo"), QStringLiteral("Na střed")};
    m_alignText = combo(tPre, "ImplZarovnani", aligns, m_s.newAlignText);
    m_alignNumber = combo(tPre, "ImplZarovnaniCi", aligns, m_s.newAlignNumber);
    fPre->addRow(QStringLiteral("Zarovnání textu:"), m_alignText);
    fPre->addRow(QStringLiteral("Zarovnání čísel:"), m_alignNumber);
    m_byName = check(tPre, "SledPodle", QStringLiteral("Sledovat podle názvu"), m_s.trackByName);
    fPre->addRow(m_byName);
    auto *fontBox = new QGroupBox(QStringLiteral("Předvolené písmo"), tPre);
    auto *fFont = new QFormLayout(fontBox);
    m_fontName = new QComboBox(fontBox);
    m_fontName->setObjectName(QStringLiteral("ImplNazevFontu"));
    m_fontName->setEditable(true);
    // The stored sortFonts decides the order. Changing the checkbox takes effect only the next
    // time the dialog opens.
    QStringList families = QFontDatabase::families();
    if (m_s.sortFonts)
        families.sort(Qt::CaseInsensitive);
    m_fontName->addItems(families);
    // The combo is editable, so a stored font name that is not installed is still shown and kept.
    m_fontName->setCurrentText(m_s.fontName);
    fFont->addRow(QStringLiteral("Písmo:"), m_fontName);
    m_fontSize = number(fontBox, "ImplVyskaFontu", m_s.fontPoints(), 1, 400);
    fFont->addRow(QStringLiteral("Velikost (body):"), m_fontSize);
    auto *styles = new QHBoxLayout;
    // fontStyle bits 1, 2 and 4 are bold, italic and underline. settings() keeps every other bit.
    m_bold = check(fontBox, "tucne", QStringLiteral("Tučné"), m_s.fontStyle & 1);
    m_italic = check(fontBox, "kurziva", QStringLiteral("Kurzíva"), m_s.fontStyle & 2);
    m_underline = check(fontBox, "podtrzene", QStringLiteral("Podtržené"), m_s.fontStyle & 4);
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    fFont->addRow(QStringLiteral("Řez:"), styles);
    m_fontColour = new QComboBox(fontBox);
    m_fontColour->setObjectName(QStringLiteral("ImplBarvaFontu"));
    // The sixteen table colours carry their own index as item data.
    for (int i = 0; i < 16; ++i)
        m_fontColour->addItem(colourName(i), i);
    if (m_s.fontColour < 0 || m_s.fontColour > 15)   // a stored value outside the table stays
        m_fontColour->addItem(QStringLiteral("(barva %1)").arg(m_s.fontColour), m_s.fontColour);
    // Selecting by item data also finds the extra entry added for a colour outside the table.
    m_fontColour->setCurrentIndex(m_fontColour->findData(m_s.fontColour));
    fFont->addRow(QStringLiteral("Barva:"), m_fontColour);
    QStringList scripts;
    for (int i = 0; i < DesignerSettings::scriptCount(); ++i)
        scripts << DesignerSettings::scriptName(i);
    // combo clamps an out-of-range script, so the extra entry below is added and selected instead.
    m_script = combo(fontBox, "ImplSkriptFontu", scripts, m_s.fontScript);
    if (m_s.fontScript < 0 || m_s.fontScript >= DesignerSettings::scriptCount()) {
        m_script->addItem(QStringLiteral("(položka %1)").arg(m_s.fontScript));
        m_script->setCurrentIndex(m_script->count() - 1);
    }
    fFont->addRow(QStringLiteral("Skript:"), m_script);
    auto *pick = new QPushButton(QStringLiteral("Předvolené písmo ..."), fontBox);
    fFont->addRow(pick);
    connect(pick, &QPushButton::clicked, this, [this] {
        QFont f(m_fontName->currentText(), m_fontSize->value());
        f.setBold(m_bold->isChecked());
        f.setItalic(m_italic->isChecked());
        f.setUnderline(m_underline->isChecked());
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, f, this, QStringLiteral("Předvolené písmo"));
        if (!ok)
            return;
        m_fontName->setCurrentText(chosen.family());
        // pointSize() is -1 for a font sized in pixels. The max keeps the spin box at 1 or more.
        m_fontSize->setValue(std::max(1, chosen.pointSize()));
        m_bold->setChecked(chosen.bold());
        m_italic->setChecked(chosen.italic());
        m_underline->setChecked(chosen.underline());
    });
    fPre->addRow(fontBox);
    m_tabs->addTab(tPre, QStringLiteral("Předvolby"));

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

DesignerSettings EnvironmentDialog::settings() const
{
    // Starts from the settings passed in, so fields without a widget are returned unchanged.
    DesignerSettings s = m_s;
    s.undoSteps = m_undo->value();
    s.keepUndoAfterSave = m_undoSave->isChecked();
    s.confirmDeleteOne = m_deleteOne->isChecked();
    s.confirmDeleteMany = m_deleteMany->isChecked();
    s.showTree = m_tree->isChecked();
    s.fieldLabels = m_labels->isChecked();
    s.sortFonts = m_sortFonts->isChecked();
    s.moveOutside = m_moveOutside->isChecked();
    s.zoomEntry = m_zoom->currentIndex();
    s.trackingH = m_trackingH->isChecked();
    s.trackingV = m_trackingV->isChecked();
    s.showRaster = m_showRaster->isChecked();
    s.snapToRaster = m_snap->isChecked();
    s.rasterX = m_rasterX->value();
    s.rasterY = m_rasterY->value();
    s.units = m_units->currentIndex();
    s.rulersLR = m_rulersLR->isChecked();
    s.rulersTB = m_rulersTB->isChecked();
    s.newWidth = m_width->value();
    s.newHeight = m_height->value();
    s.newAlignText = m_alignText->currentIndex();
    s.newAlignNumber = m_alignNumber->currentIndex();
    s.trackByName = m_byName->isChecked();
    const QString name = m_fontName->currentText().trimmed();
    // A blank font name keeps the stored one.
    s.fontName = name.isEmpty() ? m_s.fontName : name;
    if (m_fontSize->value() != m_s.fontPoints())   // a stored height stays as it is
        s.fontSize = m_fontSize->value();
    s.fontStyle = (m_s.fontStyle & ~7) | (m_bold->isChecked() ? 1 : 0) | (m_italic->isChecked() ? 2 : 0)
        | (m_underline->isChecked() ? 4 : 0);
    // Returns the selected colour's item data, which is either a table index or the stored
    // out-of-range colour.
    s.fontColour = m_fontColour->currentData().toInt();
    // The extra script entry lies past scriptCount, so choosing it keeps the stored out-of-range
    // script.
    if (m_script->currentIndex() < DesignerSettings::scriptCount())
        s.fontScript = m_script->currentIndex();
    return s;
}

} // namespace tz::rep::design
