/*
 * Builds the tabbed property dialog for one report element, and the helpers the designer shares
 * with it: reference choices, the colour combo and change naming. pagesOf picks the tabs for an
 * element kind. Each page builder creates widgets and calls bind, which loads each widget from a
 * getter over the working copy m_e and records the widget, a setter and the value the widget
 * shows. element() starts again from m_e and runs only the setters whose widget now shows
 * something else. Stored values that a widget can't show exactly therefore survive unless the user
 * edits that widget.
 */
#include "elementproperties.h"

#include "designdocument.h"
#include "designerdialogs.h"
#include "designgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tz::rep::design {

namespace {

// Sixteen captions in basic colour index order; colourName and fillColourCombo index them with
// 0–15.
const char *const kColourNames[16] = {"Černá",   "Kaštanová", "Zelená",  "Olivová", "Tmavě modrá", "Purpurová",
                                      "Modrozelená", "Šedá",  "Stříbrná", "Červená", "Světle zelená", "Žlutá",
                                      "Modrá",   "Fuchsiová", "Azurová", "Bílá"};

// Charset value and its caption; a stored charset that is not listed gets its own entry through
// ensureItem in fontPage.
const std::pair<int, const char *> kCharsets[] = {
    {0, "Západní (ANSI)"}, {1, "Výchozí"},  {2, "Symbol"},    {238, "Středoevropské"}, {161, "Řecké"},
    {162, "Turecké"},      {186, "Baltské"}, {204, "Cyrilice"}, {177, "Hebrejské"},     {178, "Arabské"},
    {222, "Thajské"},      {255, "OEM"}};

// The position in each array is the value stored in penStyle or brushStyle.
const char *const kPenStyles[4] = {"Plná", "Čárkovaná", "Tečkovaná", "Čerchovaná"};
const char *const kBrushStyles[8] = {"Plná",         "Průhledná",          "Vodorovné šrafy", "Svislé šrafy",
                                     "Šikmé šrafy /", "Šikmé šrafy \\", "Mřížka",          "Šikmá mřížka"};

QFrame *hLine(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// A combo box item for a value not in the list (kept as it is).
void ensureItem(QComboBox *c, int value, const QString &text)
{
    // findData matches on item data, so the entry is added only when the value is missing. This
    // lets a non-editable combo select a stored out-of-list value, which then stays the initial
    // value and is written back only if the user picks another entry.
    if (c->findData(value) < 0)
        c->addItem(text, value);
}

// These are the same five fields that changeNameFor copies in its font probe.
bool sameFont(const TSiReportElement &a, const TSiReportElement &b)
{
    return a.fontName == b.fontName && a.fontSize == b.fontSize && a.fontColour == b.fontColour
        && a.fontStyle == b.fontStyle && a.charset == b.charset;
}

} // namespace

// Text-like kinds are tested before the switch, so they never reach it. Any kind not handled gets
// only the Basic tab. A paint box gets Basic and Condition but no Line or Fill.
QList<PropertyPage> pagesOf(int kind)
{
    using P = PropertyPage;
    if (isTextLikeKind(kind))
        return {P::Basic, P::Font, P::Condition};
    switch (kind) {
    case ekLine: return {P::Basic, P::Line, P::Condition};
    case ekFrame:
    case ekRoundFrame:
    case ekEllipse: return {P::Basic, P::Line, P::Fill, P::Condition};
    case ekPicture: return {P::Basic, P::Picture, P::Condition};
    case ekBarcode: return {P::Basic, P::Barcode, P::Condition};
    case ekPaintBox: return {P::Basic, P::Condition};
    default: return {P::Basic};
    }
}

QString pageTitle(PropertyPage page)
{
    switch (page) {
    case PropertyPage::Basic: return QStringLiteral("Základní vlastnosti");
    case PropertyPage::Font: return QStringLiteral("Písmo prvku");
    case PropertyPage::Line: return QStringLiteral("Čára");
    case PropertyPage::Fill: return QStringLiteral("Výplň");
    case PropertyPage::Picture: return QStringLiteral("Obrázek");
    case PropertyPage::Barcode: return QStringLiteral("Čárový kód");
    case PropertyPage::Condition: return QStringLiteral("Podmíněný tisk");
    }
    return {};
}

// Tries each narrow change in turn: it copies one group of fields from after into before and
// checks whether that alone yields after. The first match wins, in the order font, text,
// alignment, move. Example: only left and top differ, so the font, text and alignment probes still
// differ from after and the move probe matches, giving change::move.
QString changeNameFor(const TSiReportElement &before, const TSiReportElement &after)
{
    TSiReportElement probe = before;
    probe.fontName = after.fontName;
    probe.fontSize = after.fontSize;
    probe.fontColour = after.fontColour;
    probe.fontStyle = after.fontStyle;
    probe.charset = after.charset;
    // The second test is needed because identical elements pass every probe; with it, an unchanged
    // element falls through to change::element.
    if (probe == after && !sameFont(before, after))
        return change::font;
    probe = before;
    probe.text = after.text;
    if (probe == after && before.text != after.text)
        return change::text;
    probe = before;
    // Alignment covers the low two bits (left, right, centre) and bit 32, which basicPage shows as
    // "Zarovnat do bloku".
    probe.layout = (before.layout & ~(3 | 32)) | (after.layout & (3 | 32));
    if (probe == after && before.layout != after.layout)
        return change::alignment;
    probe = before;
    probe.left = after.left;
    probe.top = after.top;
    if (probe == after && (before.left != after.left || before.top != after.top))
        return change::move;
    return change::element;
}

// Returns caption and value pairs for the "Zobrazit" combo; kinds not handled by the switch give
// an empty list.
QList<std::pair<QString, int>> referenceChoices(const TSestavaTyp &t, int kind, int current, bool labels)
{
    QList<std::pair<QString, int>> out;
    switch (kind) {
    case ekField:
    case ekFieldLabel:
        for (int i = 0; i < t.fieldNames.size(); ++i) {
            QString caption = t.fieldNames[i];
            // With labels on, a non-empty field label replaces the field name; the value stays the
            // field index.
            if (labels) {
                const QString l = t.fieldLabels.value(i);
                if (!l.isEmpty())
                    caption = l;
            }
            out.append({caption, i});
        }
        break;
    case ekParameter:
        // The list runs to at least current + 1, so a parameter index beyond the list still gets
        // an entry. Example: two parameters and current 4 give five entries, the last three with
        // empty text after the number.
        for (int i = 0; i < std::max<int>(t.Parametry.size(), current + 1); ++i)
            out.append({QStringLiteral("%1: %2").arg(i + 1).arg(t.Parametry.value(i)), i});
        break;
    case ekSystemValue: {
        static const char *const names[] = {"Datum tisku", "Čas tisku", "Pořadové číslo řádku", "Pořadové číslo strany",
                                            "Celkový počet stran"};
        // Values 0–4 are fixed. Each group k then adds 5 + 2k and 6 + 2k, and one pair is listed
        // even with no groups. Example: two groups add the values 5, 6, 7 and 8.
        for (int i = 0; i < 5; ++i)
            out.append({QString::fromUtf8(names[i]), i});
        for (int k = 0; k < std::max<int>(1, int(t.def.groups.size())); ++k) {
            out.append({QStringLiteral("Číslo řádku ve skupině %1").arg(k + 1), 5 + 2 * k});
            out.append({QStringLiteral("Pořadové číslo skupiny %1").arg(k + 1), 6 + 2 * k});
        }
        break;
    }
    case ekFunction:
        for (int i = 0; i < int(t.def.functions.size()); ++i)
            out.append({t.def.functions[size_t(i)].displayText(), i});
        break;
    default: break;
    }
    return out;
}

// Indexes outside 0–15 give an empty string.
QString colourName(int index) { return (index >= 0 && index < 16) ? QString::fromUtf8(kColourNames[index]) : QString(); }

// Item data is the colour value itself, not its index, so bindings compare colours. A current
// colour outside the sixteen basic ones gets an extra "Jiná" entry named by its hex value, so it
// can be shown and kept.
void fillColourCombo(QComboBox *combo, qint32 current)
{
    combo->clear();
    for (int i = 0; i < 16; ++i) {
        QPixmap pm(14, 14);
        pm.fill(toQColor(basicColour(i)));
        combo->addItem(QIcon(pm), colourName(i), int(basicColour(i)));
    }
    if (basicColourIndex(current) < 0) {
        QPixmap pm(14, 14);
        pm.fill(toQColor(current));
        combo->addItem(QIcon(pm), QStringLiteral("Jiná (%1)").arg(toQColor(current).name()), int(current));
    }
}

// ---------------------------------------------------------------- the dialog

QVariant ElementPropertiesDialog::valueOf(const QWidget *w)
{
    // An editable combo yields its text (the font name), not its item data. A widget of any other
    // type yields an invalid QVariant both at bind time and later, so its setter never runs.
    if (auto *c = qobject_cast<const QCheckBox *>(w))
        return c->isChecked();
    if (auto *s = qobject_cast<const QSpinBox *>(w))
        return s->value();
    if (auto *d = qobject_cast<const QDoubleSpinBox *>(w))
        return d->value();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable() ? QVariant(c->currentText()) : c->currentData();
    if (auto *l = qobject_cast<const QLineEdit *>(w))
        return l->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->toPlainText();
    return {};
}

void ElementPropertiesDialog::setValueOf(QWidget *w, const QVariant &v)
{
    if (auto *c = qobject_cast<QCheckBox *>(w))
        c->setChecked(v.toBool());
    else if (auto *s = qobject_cast<QSpinBox *>(w))
        s->setValue(v.toInt());
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        d->setValue(v.toDouble());
    else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // For a non-editable combo, findData returning -1 leaves no item selected; the page
        // builders call ensureItem before bind to avoid that.
        if (c->isEditable())
            c->setCurrentText(v.toString());
        else
            c->setCurrentIndex(c->findData(v));
    } else if (auto *l = qobject_cast<QLineEdit *>(w))
        l->setText(v.toString());
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setPlainText(v.toString());
}

// The initial value is read back from the widget after setValueOf, not taken from the getter, so
// clamping and rounding count as unchanged. Example: penWidth 150 in the 0–100 spin box shows 100,
// its initial value is 100, and if untouched the element keeps 150.
void ElementPropertiesDialog::bind(QWidget *w, const QString &objectName, const Getter &get, const Setter &set)
{
    w->setObjectName(objectName);
    setValueOf(w, get(m_e));
    m_bindings.append({w, set, valueOf(w)});
}

// The setter sets or clears only its own bit, so several check boxes bound to one member each
// apply independently in element().
void ElementPropertiesDialog::bindBit(QWidget *w, const QString &objectName, int TSiReportElement::*member, int bit)
{
    bind(
        w, objectName, [member, bit](const TSiReportElement &e) { return bool(e.*member & bit); },
        [member, bit](TSiReportElement &e, const QVariant &v) { e.*member = v.toBool() ? (e.*member | bit) : (e.*member & ~bit); });
}

// The page builders read m_e, m_options and m_context and append to m_bindings, so the tabs can
// only be built after these are set in the initializer list.
ElementPropertiesDialog::ElementPropertiesDialog(const TSestavaTyp &context, const TSiReportElement &e,
                                                 const ElementDialogOptions &options, QWidget *parent)
    : QDialog(parent), m_context(context), m_e(e), m_options(options), m_pages(pagesOf(e.kind))
{
    setWindowTitle(QStringLiteral("Nastavení vlastností prvku – %1").arg(elementKindName(e.kind)));
    auto *lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    lay->addWidget(m_tabs);
    for (PropertyPage p : m_pages) {
        QWidget *page = nullptr;
        switch (p) {
        case PropertyPage::Basic: page = basicPage(); break;
        case PropertyPage::Font: page = fontPage(); break;
        case PropertyPage::Line: page = linePage(); break;
        case PropertyPage::Fill: page = fillPage(); break;
        case PropertyPage::Picture: page = picturePage(); break;
        case PropertyPage::Barcode: page = barcodePage(); break;
        case PropertyPage::Condition: page = conditionPage(); break;
        }
        m_tabs->addTab(page, pageTitle(p));
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    setMinimumWidth(480);   // every tab title shown
}

// Setters run in binding order on a fresh copy. Order matters where two bindings write the same
// field: "obsah" is bound before "sledovani", so the tracking setter sees the new reference when
// both change.
TSiReportElement ElementPropertiesDialog::element() const
{
    TSiReportElement e = m_e;
    for (const Binding &b : m_bindings) {
        const QVariant v = valueOf(b.widget);
        // The test compares against the widget's own initial value rather than m_e, so untouched
        // widgets never write.
        if (v != b.initial)
            b.set(e, v);
    }
    return e;
}

QWidget *ElementPropertiesDialog::basicPage()
{
    auto *page = new QWidget(m_tabs);
    auto *form = new QFormLayout(page);
    // Hundredths of an inch show no decimals; the other units show one.
    const int unit = m_options.units;
    // position and size in the definition's unit
    auto *boxRow = new QGridLayout;
    const char *const names[4] = {"x", "y", "sirka", "vyska"};
    const char *const captions[4] = {"Zleva:", "Shora:", "Šířka:", "Výška:"};
    int TSiReportElement::*members[4] = {&TSiReportElement::left, &TSiReportElement::top, &TSiReportElement::width,
                                         &TSiReportElement::height};
    for (int i = 0; i < 4; ++i) {
        auto *s = new QDoubleSpinBox(page);
        s->setDecimals(unit == 0 ? 0 : 1);
        // Position may be negative and size may not. The limit is 5000 hundredths converted to the
        // unit; in 0,1 mm, for example, that is 5000 / (100/254) = 12700.
        s->setRange(i < 2 ? -toUnit(5000, unit) : 0, toUnit(5000, unit));
        int TSiReportElement::*m = members[i];
        // Values pass through toUnit and fromUnit, and fromUnit rounds. Example in 0,1 mm: 1000
        // hundredths show as 2540.0, and 2540 × 100/254 goes back to 1000.
        bind(
            s, QString::fromLatin1(names[i]), [m, unit](const TSiReportElement &e) { return toUnit(e.*m, unit); },
            [m, unit](TSiReportElement &e, const QVariant &v) { e.*m = fromUnit(v.toDouble(), unit); });
        // x and y go on row 0 and width and height on row 1; each label sits in column 0 or 2 with
        // its spin box in the next column.
        boxRow->addWidget(new QLabel(QString::fromUtf8(captions[i]), page), i / 2, (i % 2) * 2);
        boxRow->addWidget(s, i / 2, (i % 2) * 2 + 1);
    }
    form->addRow(new QLabel(QStringLiteral("Poloha a rozměry (%1)").arg(unitName(unit)), page));
    form->addRow(boxRow);
    const int kind = m_e.kind;

    if (isTextLikeKind(kind)) {
        form->addRow(hLine(page));
        const auto choices = referenceChoices(m_context, kind, m_e.reference, m_options.fieldLabels);
        // Field, label and function elements always get the combo, even with no choices, so their
        // stored reference is still shown through ensureItem.
        if (!choices.isEmpty() || kind == ekField || kind == ekFieldLabel || kind == ekFunction) {
            auto *ref = new QComboBox(page);
            for (const auto &[caption, value] : choices)
                ref->addItem(caption, value);
            // The caption is reference + 1, which matches the 1-based numbering the choices use.
            ensureItem(ref, m_e.reference, QStringLiteral("(%1)").arg(m_e.reference + 1));
            const TSestavaTyp &ctx = m_context;
            // After storing the index, the name is refreshed only for elements tracked by name. A
            // function index out of range keeps the old name, and so does a field index outside
            // fieldNames, through the default of value().
            bind(
                ref, QStringLiteral("obsah"), [](const TSiReportElement &e) { return e.reference; },
                [&ctx](TSiReportElement &e, const QVariant &v) {
                    e.reference = v.toInt();
                    if (!e.trackedByName())
                        return;
                    if (e.kind == ekFunction)
                        e.referenceName = (e.reference >= 0 && e.reference < int(ctx.def.functions.size()))
                            ? ctx.def.functions[size_t(e.reference)].name : e.referenceName;
                    else
                        e.referenceName = ctx.fieldNames.value(e.reference, e.referenceName);
                });
            form->addRow(QStringLiteral("Zobrazit:"), ref);
        }
        // Choosing 0 ("Pořadového čísla") clears referenceName. Choosing 1 fills it from the
        // element's current reference. A function index out of range leaves the name as it was,
        // and a missing field index gives an empty name.
        if (kind == ekField || kind == ekFieldLabel || kind == ekFunction) {
            auto *track = new QComboBox(page);
            track->addItem(QStringLiteral("Pořadového čísla"), 0);
            track->addItem(QStringLiteral("Názvu položky"), 1);
            const TSestavaTyp &ctx = m_context;
            bind(
                track, QStringLiteral("sledovani"), [](const TSiReportElement &e) { return e.trackedByName() ? 1 : 0; },
                [&ctx](TSiReportElement &e, const QVariant &v) {
                    if (v.toInt() == 0) {
                        e.referenceName.clear();
                        return;
                    }
                    if (e.kind == ekFunction) {
                        if (e.reference >= 0 && e.reference < int(ctx.def.functions.size()))
                            e.referenceName = ctx.def.functions[size_t(e.reference)].name;
                    } else {
                        e.referenceName = ctx.fieldNames.value(e.reference);
                    }
                });
            form->addRow(QStringLiteral("Sledovat podle:"), track);
        }
        if (kind == ekText) {
            auto *text = new QPlainTextEdit(page);
            text->setFixedHeight(60);
            bind(
                text, QStringLiteral("text"), [](const TSiReportElement &e) { return e.text; },
                [](TSiReportElement &e, const QVariant &v) { e.text = v.toString(); });
            form->addRow(QStringLiteral("Text:"), text);
        } else if (kind == ekSystemValue) {
            auto *format = new QLineEdit(page);
            format->setPlaceholderText(QStringLiteral("např. d.M.yyyy nebo %d"));
            bind(
                format, QStringLiteral("text"), [](const TSiReportElement &e) { return e.text; },
                [](TSiReportElement &e, const QVariant &v) { e.text = v.toString(); });
            form->addRow(QStringLiteral("Výstupní formát:"), format);
        }
        auto *align = new QComboBox(page);
        align->addItem(QStringLiteral("Vlevo"), 0);
        align->addItem(QStringLiteral("Vpravo"), 1);
        align->addItem(QStringLiteral("Na střed"), 2);
        // Only the low two bits are offered; a stored 3 gets its own "(3)" entry.
        ensureItem(align, m_e.layout & 3, QStringLiteral("(%1)").arg(m_e.layout & 3));
        bind(
            align, QStringLiteral("zarovnani"), [](const TSiReportElement &e) { return e.layout & 3; },
            [](TSiReportElement &e, const QVariant &v) { e.layout = (e.layout & ~3) | (v.toInt() & 3); });
        form->addRow(QStringLiteral("Zarovnání:"), align);
        auto *opts = new QGridLayout;
        const struct {
            const char *name, *text;
            int bit;
        } layoutBits[4] = {{"viceradkovy", "Víceřádkový text", 16}, {"promennaVyska", "Proměnná výška", 64},
                           {"doBloku", "Zarovnat do bloku", 32},      {"rtf", "RTF formát textu", 8}};
        for (int i = 0; i < 4; ++i) {
            auto *c = new QCheckBox(QString::fromUtf8(layoutBits[i].text), page);
            bindBit(c, QString::fromLatin1(layoutBits[i].name), &TSiReportElement::layout, layoutBits[i].bit);
            opts->addWidget(c, i / 2, i % 2);
        }
        // A picture field stores stretch and aspect as bits 16 and 32 of frame, next to the frame
        // line bits 1–8 bound below on the same member.
        if (kind == ekField) {
            // a picture field: stretched to the box, keeping its aspect ratio
            auto *stretch = new QCheckBox(QStringLiteral("Velikost podle okna"), page);
            bindBit(stretch, QStringLiteral("podleOkna"), &TSiReportElement::frame, 16);
            auto *aspect = new QCheckBox(QStringLiteral("Zachovat poměr stran"), page);
            bindBit(aspect, QStringLiteral("pomerStran"), &TSiReportElement::frame, 32);
            opts->addWidget(stretch, 2, 0);
            opts->addWidget(aspect, 2, 1);
        }
        form->addRow(opts);
        auto *frame = new QGroupBox(QStringLiteral("Orámování"), page);
        auto *fl = new QHBoxLayout(frame);
        const struct {
            const char *name, *text;
            int bit;
        } frameBits[4] = {{"caraVlevo", "vlevo", 1}, {"caraNahore", "nahoře", 2}, {"caraVpravo", "vpravo", 4},
                          {"caraDole", "dole", 8}};
        for (const auto &f : frameBits) {
            auto *c = new QCheckBox(QString::fromUtf8(f.text), frame);
            bindBit(c, QString::fromLatin1(f.name), &TSiReportElement::frame, f.bit);
            fl->addWidget(c);
        }
        form->addRow(frame);
    } else if (kind == ekPaintBox) {
        auto *variable = new QCheckBox(QStringLiteral("Proměnná výška"), page);
        bindBit(variable, QStringLiteral("promennaVyska"), &TSiReportElement::flags, 64);
        form->addRow(variable);
        auto *factor = new QSpinBox(page);
        factor->setRange(1, 6);
        // The getter's result is clamped to 1–6 by the spin box range, and the chosen factor is
        // written into brushStyle.
        bind(
            factor, QStringLiteral("faktor"), [](const TSiReportElement &e) { return e.resolutionFactor(); },
            [](TSiReportElement &e, const QVariant &v) { e.brushStyle = v.toInt(); });
        form->addRow(QStringLiteral("Faktor rozlišení:"), factor);
    } else if (kind == ekDetail) {
        // A detail shows only its 1-based number and binds nothing, so element() returns it
        // unchanged apart from the box.
        form->addRow(new QLabel(QStringLiteral("Detail sestavy číslo %1").arg(m_e.reference + 1), page));
    }
    return page;
}

QWidget *ElementPropertiesDialog::fontPage()
{
    auto *page = new QWidget(m_tabs);
    auto *form = new QFormLayout(page);
    auto *name = new QComboBox(page);
    name->setEditable(true);
    QStringList families = QFontDatabase::families();
    if (m_options.sortFonts)
        families.sort(Qt::CaseInsensitive);
    name->addItems(families);
    // The combo is editable, so a font not in the list can be typed and kept; the setter trims the
    // name.
    bind(
        name, QStringLiteral("pismo"), [](const TSiReportElement &e) { return e.fontName; },
        [](TSiReportElement &e, const QVariant &v) { e.fontName = v.toString().trimmed(); });
    form->addRow(QStringLiteral("Písmo:"), name);
    auto *size = new QSpinBox(page);
    size->setRange(1, 400);
    bind(
        size, QStringLiteral("velikost"), [](const TSiReportElement &e) { return e.pointSize(); },
        [](TSiReportElement &e, const QVariant &v) { e.fontSize = v.toInt(); });
    form->addRow(QStringLiteral("Velikost (body):"), size);
    auto *style = new QHBoxLayout;
    const struct {
        const char *name, *text;
        int bit;
    } styles[4] = {{"tucne", "Tučné", 1}, {"kurziva", "Kurzíva", 2}, {"podtrzene", "Podtržené", 4},
                   {"preskrtnute", "Přeškrtnuté", 8}};
    for (const auto &s : styles) {
        auto *c = new QCheckBox(QString::fromUtf8(s.text), page);
        bindBit(c, QString::fromLatin1(s.name), &TSiReportElement::fontStyle, s.bit);
        style->addWidget(c);
    }
    form->addRow(QStringLiteral("Řez:"), style);
    auto *colour = new QComboBox(page);
    // The combo is filled before bind, so a non-basic current colour already has an entry to
    // select.
    fillColourCombo(colour, m_e.fontColour);
    bind(
        colour, QStringLiteral("barvaPisma"), [](const TSiReportElement &e) { return int(e.fontColour); },
        [](TSiReportElement &e, const QVariant &v) { e.fontColour = v.toInt(); });
    form->addRow(QStringLiteral("Barva:"), colour);
    auto *script = new QComboBox(page);
    for (const auto &[value, text] : kCharsets)
        script->addItem(QString::fromUtf8(text), value);
    ensureItem(script, m_e.charset, QStringLiteral("Znaková sada %1").arg(m_e.charset));
    bind(
        script, QStringLiteral("skript"), [](const TSiReportElement &e) { return e.charset; },
        [](TSiReportElement &e, const QVariant &v) { e.charset = v.toInt(); });
    form->addRow(QStringLiteral("Skript:"), script);
    auto *spacing = new QSpinBox(page);
    spacing->setRange(0, 500);
    // The special text replaces the minimum value 0 in the display.
    spacing->setSpecialValueText(QStringLiteral("podle písma"));
    bind(
        spacing, QStringLiteral("rozestup"), [](const TSiReportElement &e) { return e.charSpacing; },
        [](TSiReportElement &e, const QVariant &v) { e.charSpacing = v.toInt(); });
    form->addRow(QStringLiteral("Rozestup znaků:"), spacing);
    auto *angle = new QSpinBox(page);
    angle->setRange(-360, 360);
    angle->setSuffix(QStringLiteral(" °"));
    bind(
        angle, QStringLiteral("uhel"), [](const TSiReportElement &e) { return e.angle; },
        [](TSiReportElement &e, const QVariant &v) { e.angle = v.toInt(); });
    form->addRow(QStringLiteral("Úhel textu:"), angle);
    return page;
}

QWidget *ElementPropertiesDialog::linePage()
{
    auto *page = new QWidget(m_tabs);
    auto *form = new QFormLayout(page);
    auto *width = new QSpinBox(page);
    // A width above 100 is clamped in the display and, if untouched, kept (see bind).
    width->setRange(0, 100);
    bind(
        width, QStringLiteral("tloustka"), [](const TSiReportElement &e) { return e.penWidth; },
        [](TSiReportElement &e, const QVariant &v) { e.penWidth = v.toInt(); });
    form->addRow(QStringLiteral("Tloušťka čáry:"), width);
    auto *colour = new QComboBox(page);
    fillColourCombo(colour, m_e.penColour);
    bind(
        colour, QStringLiteral("barvaCary"), [](const TSiReportElement &e) { return int(e.penColour); },
        [](TSiReportElement &e, const QVariant &v) { e.penColour = v.toInt(); });
    form->addRow(QStringLiteral("Barva čáry:"), colour);
    auto *style = new QComboBox(page);
    for (int i = 0; i < 4; ++i)
        style->addItem(QString::fromUtf8(kPenStyles[i]), i);
    ensureItem(style, m_e.penStyle, QStringLiteral("(%1)").arg(m_e.penStyle));
    bind(
        style, QStringLiteral("stylCary"), [](const TSiReportElement &e) { return e.penStyle; },
        [](TSiReportElement &e, const QVariant &v) { e.penStyle = v.toInt(); });
    form->addRow(QStringLiteral("Styl čáry:"), style);
    auto *note = new QLabel(QStringLiteral("Čára silnější než 1 se kreslí vždy plná."), page);
    note->setEnabled(false);
    form->addRow(note);
    // Only a line element gets the seven drawing bits 1–64 of flags, two per row; the seventh (i =
    // 6) sits alone on row 3, column 0.
    if (m_e.kind == ekLine) {
        auto *edges = new QGroupBox(QStringLiteral("Kreslit"), page);
        auto *g = new QGridLayout(edges);
        const struct {
            const char *name, *text;
            int bit;
        } bits[7] = {{"hranaVlevo", "levou hranu", 1},        {"hranaNahore", "horní hranu", 2},
                     {"hranaVpravo", "pravou hranu", 4},      {"hranaDole", "dolní hranu", 8},
                     {"uhloprickaStoupajici", "stoupající úhlopříčku", 16},
                     {"uhloprickaKlesajici", "klesající úhlopříčku", 32}, {"elipsa", "elipsu", 64}};
        for (int i = 0; i < 7; ++i) {
            auto *c = new QCheckBox(QString::fromUtf8(bits[i].text), edges);
            bindBit(c, QString::fromLatin1(bits[i].name), &TSiReportElement::flags, bits[i].bit);
            g->addWidget(c, i / 2, i % 2);
        }
        form->addRow(edges);
    }
    return page;
}

QWidget *ElementPropertiesDialog::fillPage()
{
    auto *page = new QWidget(m_tabs);
    auto *form = new QFormLayout(page);
    auto *colour = new QComboBox(page);
    fillColourCombo(colour, m_e.brushColour);
    bind(
        colour, QStringLiteral("barvaVyplne"), [](const TSiReportElement &e) { return int(e.brushColour); },
        [](TSiReportElement &e, const QVariant &v) { e.brushColour = v.toInt(); });
    form->addRow(QStringLiteral("Barva výplně:"), colour);
    auto *style = new QComboBox(page);
    for (int i = 0; i < 8; ++i)
        style->addItem(QString::fromUtf8(kBrushStyles[i]), i);
    ensureItem(style, m_e.brushStyle, QStringLiteral("(%1)").arg(m_e.brushStyle));
    bind(
        style, QStringLiteral("stylVyplne"), [](const TSiReportElement &e) { return e.brushStyle; },
        [](TSiReportElement &e, const QVariant &v) { e.brushStyle = v.toInt(); });
    form->addRow(QStringLiteral("Styl výplně:"), style);
    return page;
}

QWidget *ElementPropertiesDialog::picturePage()
{
    auto *page = new QWidget(m_tabs);
    auto *form = new QFormLayout(page);
    auto *row = new QHBoxLayout;
    // The file name, or several separated by semicolons, is stored in name and trimmed.
    auto *file = new QLineEdit(page);
    bind(
        file, QStringLiteral("soubor"), [](const TSiReportElement &e) { return e.name; },
        [](TSiReportElement &e, const QVariant &v) { e.name = v.toString().trimmed(); });
    auto *browse = new QToolButton(page);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Vybrat soubor s obrázkem"));
    // Only the chosen file's name, without its directory, is put into the field; cancelling the
    // file dialog changes nothing.
    connect(browse, &QToolButton::clicked, this, [this, file] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Výběr obrázku"), QString(),
                                                       QStringLiteral("Obrázky (*.bmp *.png *.jpg *.jpeg *.gif *.wmf *.emf)"));
        if (!f.isEmpty())
            file->setText(QFileInfo(f).fileName());
    });
    row->addWidget(file, 1);
    row->addWidget(browse);
    form->addRow(QStringLiteral("Soubor obrázku:"), row);
    auto *hint = new QLabel(QStringLiteral("Více názvů oddělte středníkem; výraz v závorkách { }."), page);
    hint->setEnabled(false);
    form->addRow(hint);
    const struct {
        const char *name, *text;
        int bit;
    } bits[3] = {{"podleOkna", "Velikost podle okna", 16}, {"pomerStran", "Zachovat poměr stran", 32},
                 {"povolitZmenu", "Povolit změnu", 64}};
    // Picture elements keep these bits (16, 32, 64) in flags, unlike the picture field, which uses
    // frame.
    for (const auto &b : bits) {
        auto *c = new QCheckBox(QString::fromUtf8(b.text), page);
        bindBit(c, QString::fromLatin1(b.name), &TSiReportElement::flags, b.bit);
        form->addRow(c);
    }
    return page;
}

QWidget *ElementPropertiesDialog::barcodePage()
{
    auto *page = new QWidget(m_tabs);
    auto *form = new QFormLayout(page);
    auto *type = new QComboBox(page);
    // The barcode type is stored in penStyle.
    for (int i = 0; i < kBarcodeTypeCount; ++i)
        type->addItem(barcodeTypeNameOf(i), i);
    ensureItem(type, m_e.penStyle, QStringLiteral("(%1) EAN 13").arg(m_e.penStyle));
    bind(
        type, QStringLiteral("typKodu"), [](const TSiReportElement &e) { return e.penStyle; },
        [](TSiReportElement &e, const QVariant &v) { e.penStyle = v.toInt(); });
    form->addRow(QStringLiteral("Typ kódu:"), type);
    auto *width = new QComboBox(page);
    // The bar width, 4–16, is stored in penWidth.
    for (int i = 4; i <= 16; ++i)
        width->addItem(QString::number(i), i);
    ensureItem(width, m_e.penWidth, QStringLiteral("(%1) 8").arg(m_e.penWidth));
    bind(
        width, QStringLiteral("sirkaCar"), [](const TSiReportElement &e) { return e.penWidth; },
        [](TSiReportElement &e, const QVariant &v) { e.penWidth = v.toInt(); });
    form->addRow(QStringLiteral("Šířka čar:"), width);
    auto *row = new QHBoxLayout;
    auto *content = new QLineEdit(page);
    // The content expression is stored in name and is not trimmed here, though the editor's result
    // is.
    bind(
        content, QStringLiteral("obsahKodu"), [](const TSiReportElement &e) { return e.name; },
        [](TSiReportElement &e, const QVariant &v) { e.name = v.toString(); });
    auto *ed = new QToolButton(page);
    ed->setText(QStringLiteral("..."));
    ed->setToolTip(QStringLiteral("Tvorba výrazu obsahu kódu"));
    // The expression editor runs modally over the report context; cancelling leaves the line edit
    // unchanged.
    connect(ed, &QToolButton::clicked, this, [this, content] {
        ExpressionEditor x(m_context, content->text(), this);
        x.setWindowTitle(QStringLiteral("Obsah čárového kódu"));
        if (x.exec() == QDialog::Accepted)
            content->setText(x.expression().trimmed());
    });
    row->addWidget(content, 1);
    row->addWidget(ed);
    form->addRow(QStringLiteral("Obsah (výraz):"), row);
    auto *angle = new QComboBox(page);
    // Angles 0, 90, 180 and 270; any other stored angle is kept through ensureItem.
    for (int a : {0, 90, 180, 270})
        angle->addItem(QStringLiteral("%1 °").arg(a), a);
    ensureItem(angle, m_e.barcodeAngle, QStringLiteral("%1 °").arg(m_e.barcodeAngle));
    bind(
        angle, QStringLiteral("uhelKodu"), [](const TSiReportElement &e) { return e.barcodeAngle; },
        [](TSiReportElement &e, const QVariant &v) { e.barcodeAngle = v.toInt(); });
    form->addRow(QStringLiteral("Úhel:"), angle);
    const struct {
        const char *name, *text;
        int bit;
    } bits[3] = {{"kontrolniCislice", "Kontrolní číslice", 16}, {"tiskTextu", "Tisknout text", 32},
                 {"tiskZnaku", "Tisknout znaky „<“ „>“", 64}};
    // These barcode options are bits 16, 32 and 64 of flags.
    for (const auto &b : bits) {
        auto *c = new QCheckBox(QString::fromUtf8(b.text), page);
        bindBit(c, QString::fromLatin1(b.name), &TSiReportElement::flags, b.bit);
        form->addRow(c);
    }
    auto *colour = new QComboBox(page);
    fillColourCombo(colour, m_e.penColour);
    bind(
        colour, QStringLiteral("barvaCar"), [](const TSiReportElement &e) { return int(e.penColour); },
        [](TSiReportElement &e, const QVariant &v) { e.penColour = v.toInt(); });
    form->addRow(QStringLiteral("Barva čar:"), colour);
    return page;
}

QWidget *ElementPropertiesDialog::conditionPage()
{
    auto *page = new QWidget(m_tabs);
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(new QLabel(QStringLiteral("Tisknout prvek, je-li splněna podmínka:"), page));
    auto *row = new QHBoxLayout;
    auto *cond = new QLineEdit(page);
    // The condition is trimmed on write, so a condition of only spaces ends up empty.
    bind(
        cond, QStringLiteral("podminka"), [](const TSiReportElement &e) { return e.condition; },
        [](TSiReportElement &e, const QVariant &v) { e.condition = v.toString().trimmed(); });
    auto *ed = new QToolButton(page);
    ed->setText(QStringLiteral("..."));
    ed->setToolTip(QStringLiteral("Tvorba výrazu podmínky"));
    connect(ed, &QToolButton::clicked, this, [this, cond] {
        ExpressionEditor x(m_context, cond->text(), this);
        x.setWindowTitle(QStringLiteral("Podmínka tisku prvku"));
        if (x.exec() == QDialog::Accepted)
            cond->setText(x.expression().trimmed());
    });
    row->addWidget(cond, 1);
    row->addWidget(ed);
    lay->addLayout(row);
    auto *clear = new QPushButton(QStringLiteral("Zrušit podmínku"), page);
    clear->setObjectName(QStringLiteral("zrusitPodminku"));
    // Clearing only empties the line edit; element() then stores the empty condition if one was
    // set before.
    connect(clear, &QPushButton::clicked, cond, &QLineEdit::clear);
    lay->addWidget(clear, 0, Qt::AlignLeft);
    lay->addWidget(hLine(page));
    auto *handler = new QCheckBox(QStringLiteral("Povolit programové řízení tisku prvku"), page);
    bind(
        handler, QStringLiteral("rizeni"), [](const TSiReportElement &e) { return e.handler; },
        [](TSiReportElement &e, const QVariant &v) { e.handler = v.toBool(); });
    lay->addWidget(handler);
    lay->addWidget(new QLabel(QStringLiteral("Identifikace prvku při programovém řízení:"), page));
    auto *ident = new QLineEdit(page);
    bind(
        ident, QStringLiteral("identifikace"), [](const TSiReportElement &e) { return e.ident; },
        [](TSiReportElement &e, const QVariant &v) { e.ident = v.toString(); });
    // The identification field follows the check box, but it stays bound when disabled, so an edit
    // made before disabling is still written.
    ident->setEnabled(m_e.handler);
    connect(handler, &QCheckBox::toggled, ident, &QWidget::setEnabled);
    lay->addWidget(ident);
    lay->addStretch(1);
    return page;
}

} // namespace tz::rep::design
