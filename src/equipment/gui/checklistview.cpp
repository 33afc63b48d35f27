/*
 * Builds the controls of a checklist into a five-column grid. Column 0 holds the label and column
 * 1 the wrapped description. Columns 2 to 4 hold either one text box spanning all three, or a
 * caption with a value box and a yes/no pair. sortChecklist fixes the order first.
 * buildChecklistHost then adds one grid line per row through addChecklistRow and can collect the
 * controls of each row. Preview builds the same layout with no stored answer filled in, its text
 * boxes read-only and its other inputs disabled.
 */
#include "checklistview.h"

#include "datamodule.h"

#include <QButtonGroup>
#include <QCollator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>

namespace tz::eq {

void sortChecklist(QVector<ChecklistRow> &rows)
{
    // labels as people number them: 2. before 10.
    QCollator order{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    order.setNumericMode(true);
    // A stable sort keeps the given order of rows whose label and item number are both equal.
    std::stable_sort(rows.begin(), rows.end(), [&order](const ChecklistRow &a, const ChecklistRow &b) {
        const int c = order.compare(a.oznaceni, b.oznaceni);
        // Equal labels fall back to the item number: two rows labelled "3." with items 12 and 7
        // come out as 7, then 12.
        return c != 0 ? c < 0 : a.polozka < b.polozka;
    });
}

ChecklistRowWidgets addChecklistRow(QGridLayout *g, int line, const ChecklistRow &row, ChecklistMode mode)
{
    const bool preview = mode == ChecklistMode::Preview;
    ChecklistRowWidgets w;
    w.polozka = row.polozka;
    // The item number becomes the suffix of the object names: item 7 gives "Popis_7", "Mem_7",
    // "C_7" and "V_7".
    const QString n = QString::number(row.polozka);
    // value items stand a little further in
    const int indent = row.valueItem && !row.textItem ? 18 : 0;
    // a text box is taller: its labels stand at its top, the others beside their boxes
    const Qt::Alignment vertical = row.offersText() ? Qt::AlignTop : Qt::AlignVCenter;
    w.oznaceni = new QLabel(row.oznaceni);
    w.oznaceni->setContentsMargins(indent, row.offersText() ? 4 : 0, 0, 0);
    w.oznaceni->setAlignment(Qt::AlignLeft | vertical);
    g->addWidget(w.oznaceni, line, 0);
    w.popis = new QLabel(row.popis);
    w.popis->setObjectName(QStringLiteral("Popis_") + n);
    w.popis->setWordWrap(true);
    w.popis->setContentsMargins(indent, row.offersText() ? 4 : 0, 0, 0);
    w.popis->setMinimumWidth(360);
    w.popis->setAlignment(Qt::AlignLeft | vertical);
    g->addWidget(w.popis, line, 1);

    // A text row returns here, so it never also gets a value box or a yes/no choice.
    if (row.offersText()) {
        w.text = new QPlainTextEdit(preview ? QString() : row.text);
        w.text->setObjectName(QStringLiteral("Mem_") + n);
        w.text->setTabChangesFocus(true);
        w.text->setFixedHeight(50);
        w.text->setReadOnly(preview);
        g->addWidget(w.text, line, 2, 1, 3);
        return w;
    }
    if (row.offersValue()) {
        w.doplneni = new QLabel(row.doplneni);
        w.doplneni->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(w.doplneni, line, 2);
        w.value = new QLineEdit(preview ? QString() : row.cislo);
        w.value->setObjectName(QStringLiteral("C_") + n);
        w.value->setFixedWidth(100);
        // The limit is at least 20 characters, and higher for a longer stored value so it is not
        // cut: a 25-character Cislo allows 25.
        w.value->setMaxLength(std::max<int>(20, int(row.cislo.size()))); // zz_polozkyrev.Cislo
        w.value->setEnabled(!preview);
        g->addWidget(w.value, line, 3, Qt::AlignVCenter);
    }
    if (row.offersYesNo()) {
        w.yesNoBox = new QWidget;
        w.yesNoBox->setObjectName(QStringLiteral("V_") + n);
        w.yesNoBox->setFixedWidth(110);
        auto *h = new QHBoxLayout(w.yesNoBox);
        h->setContentsMargins(0, 0, 0, 0);
        // The group's parent is the box widget, so it is deleted together with the row's controls.
        w.yesNo = new QButtonGroup(w.yesNoBox);
        auto *ano = new QRadioButton(QStringLiteral("ano"));
        ano->setObjectName(QStringLiteral("ano"));
        auto *ne = new QRadioButton(QStringLiteral("ne"));
        ne->setObjectName(QStringLiteral("ne"));
        // The button ids are the positions ChecklistYes and ChecklistNo, so checkedId() returns
        // one of them, or -1 when nothing is checked.
        w.yesNo->addButton(ano, ChecklistYes);
        w.yesNo->addButton(ne, ChecklistNo);
        h->addWidget(ano);
        h->addWidget(ne);
        if (preview) {
            // In preview no button is checked and shownChoice stays -1.
            w.yesNoBox->setEnabled(false);
        } else {
            // "ano" for a fulfilled condition, otherwise "ne", also while nothing is
            // stored: the rule the printed record and the workbook follow
            w.shownChoice = tz::db::TDM::checklistFulfilled(row.vysledek) ? ChecklistYes : ChecklistNo;
            w.yesNo->button(w.shownChoice)->setChecked(true);
        }
        g->addWidget(w.yesNoBox, line, 4, Qt::AlignVCenter);
    }
    return w;
}

QWidget *buildChecklistHost(const QVector<ChecklistRow> &rows, ChecklistMode mode, const QString &emptyText,
                            QVector<ChecklistRowWidgets> *out)
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("ChecklistHost"));
    auto *g = new QGridLayout(host);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(6);
    int line = 0;
    // line counts grid rows, so after the loop it points one past the last row.
    for (const ChecklistRow &row : rows) {
        const ChecklistRowWidgets w = addChecklistRow(g, line, row, mode);
        if (out)
            out->push_back(w);
        ++line;
    }
    if (rows.isEmpty()) {
        auto *empty = new QLabel(emptyText);
        empty->setObjectName(QStringLiteral("EmptyChecklist"));
        empty->setEnabled(false);
        g->addWidget(empty, 0, 0, 1, 5);
        line = 1;
    }
    // Column 1 takes the spare width, and the empty row below the last one takes the spare height,
    // so the rows stay packed at the top.
    g->setColumnStretch(1, 1);
    g->setRowStretch(line, 1);
    return host;
}

} // namespace tz::eq
