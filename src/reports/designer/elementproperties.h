#pragma once
// "Nastavení vlastností prvku": one dialog for every element kind. Which pages
// an element kind has is a table (pagesOf); each page binds its controls to
// the element's members. The dialog works on a copy: element() gives the
// original with exactly the members whose controls the user changed, so an
// untouched dialog changes nothing (not even a rounding of a position shown
// in another unit).
//
//     ElementPropertiesDialog dlg(doc.target(), *doc.element(ref), options, this);
//     if (dlg.exec() == QDialog::Accepted)
//         doc.changeElement(ref, dlg.element(), changeNameFor(before, dlg.element()));
#include "reportmodel.h"

#include <QDialog>
#include <QVariant>

#include <functional>
#include <utility>

class QComboBox;
class QTabWidget;

namespace tz::rep::design {

enum class PropertyPage { Basic, Font, Line, Fill, Picture, Barcode, Condition };
// The pages of an element kind, in the order of their tabs.
QList<PropertyPage> pagesOf(int kind);
QString pageTitle(PropertyPage page);

// The name of the undo step for a change of one element: "změna písma" when
// only the font changed, "změna textu", "změna zarovnávání", "posun prvku",
// else "nastavení prvku".
QString changeNameFor(const TSiReportElement &before, const TSiReportElement &after);

// What an element of a kind may show, as (caption, reference) pairs: fields
// (with their labels instead of names when asked), parameters, system values,
// user functions.
QList<std::pair<QString, int>> referenceChoices(const TSestavaTyp &context, int kind, int current, bool labels);

// The sixteen named colours (and the value itself when it is none of them)
// into a combo box whose item data is the colour value.
void fillColourCombo(QComboBox *combo, qint32 current);
QString colourName(int index);

struct ElementDialogOptions {
    int units = 0;              // unit of positions and sizes (I,5)
    bool fieldLabels = false;   // field labels instead of names
    bool sortFonts = false;     // font list sorted alphabetically
};

class ElementPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    ElementPropertiesDialog(const TSestavaTyp &context, const TSiReportElement &e, const ElementDialogOptions &options,
                            QWidget *parent = nullptr);
    TSiReportElement element() const;
    QTabWidget *tabs() const { return m_tabs; }
    const QList<PropertyPage> &pages() const { return m_pages; }
    // A control of the dialog by its object name (tests, the property bar's labels).
    template<class W> W *control(const QString &name) const { return findChild<W *>(name); }

    // The value of a control as the bindings see it, and setting it as a user would.
    static QVariant valueOf(const QWidget *w);
    static void setValueOf(QWidget *w, const QVariant &v);

private:
    using Getter = std::function<QVariant(const TSiReportElement &)>;
    using Setter = std::function<void(TSiReportElement &, const QVariant &)>;
    struct Binding {
        QWidget *widget;
        Setter set;
        QVariant initial;
    };
    // Shows the element's value in the control and remembers it.
    void bind(QWidget *w, const QString &objectName, const Getter &get, const Setter &set);
    // A bit of an integer member, bound to a check box.
    void bindBit(QWidget *w, const QString &objectName, int TSiReportElement::*member, int bit);
    QWidget *basicPage();
    QWidget *fontPage();
    QWidget *linePage();
    QWidget *fillPage();
    QWidget *picturePage();
    QWidget *barcodePage();
    QWidget *conditionPage();

    const TSestavaTyp &m_context;
    TSiReportElement m_e;
    ElementDialogOptions m_options;
    QList<PropertyPage> m_pages;
    QList<Binding> m_bindings;
    QTabWidget *m_tabs = nullptr;
};

} // namespace tz::rep::design
