/*
 * Builds two dialogs. The first edits one stored training event: the function trained, the dates,
 * hours, name and note, plus one row per participant with a certificate number, a pass mark and a
 * note. The second is a read-only overview of past events and the participants of the selected
 * one. Rows of m_parts and m_rows share one index, so participant i always pairs with widget row
 * i. Pass marks are written to the database as soon as they are clicked. Everything else is
 * written only by PotvrditClick. runTrainingEvent creates the event before the dialog opens and
 * deletes it again unless the dialog ends with result 1.
 */
#include "trainingwindow.h"
#include "windowsize.h"
#include "dates.h"
#include "prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tz::per {

using tz::db::Error;
using tz::gui::showError;

// Any load failure is reported and construction goes on with whatever loaded. An unread event
// keeps its default, empty values.
TfSkoleni::TfSkoleni(tz::db::Database &db, int skoleniId, QWidget *parent) : QDialog(parent), m_db(db), m_id(skoleniId)
{
    setWindowTitle(QStringLiteral("Školení"));
    setObjectName(QStringLiteral("TfSkoleni"));
    auto *lay = new QVBoxLayout(this);
    TrainingEventData ev;
    try {
        m_functions = trainingFunctions(db);
        m_parts = participants(db, skoleniId);
        ev = readTrainingEvent(db, skoleniId);
    } catch (const Error &e) {
        showError(this, e.userText());
    }

    auto *head = new QGridLayout;
    m_druh = new QComboBox;
    m_druh->setObjectName(QStringLiteral("DBComboDruh"));
    // The first entry has an empty code. It stands for "no function", and confirming with it moves
    // no training dates.
    m_druh->addItem(QString(), QString());
    for (const FunctionDef &f : m_functions)
        m_druh->addItem(f.nazev, f.druh);
    // findData gives -1 for a code missing from the list, including an empty one. qMax turns that
    // into index 0, the empty entry.
    m_druh->setCurrentIndex(qMax(0, m_druh->findData(ev.druh)));
    m_od = new QLineEdit(ev.od.isValid() ? tz::formatDate(ev.od) : QString());
    m_od->setObjectName(QStringLiteral("Skoleni_od"));
    m_od->setFixedWidth(100);
    m_do = new QLineEdit(ev.do_.isValid() ? tz::formatDate(ev.do_) : QString());
    m_do->setObjectName(QStringLiteral("Skoleni_do"));
    m_do->setFixedWidth(100);
    m_nazev = new QLineEdit(ev.nazev);
    m_nazev->setObjectName(QStringLiteral("Skoleni_nazev"));
    m_nazev->setMaxLength(30);
    // Hours are shown with the Czech decimal comma, for example 7.5 is shown as "7,5".
    // PotvrditClick reads them back the same way.
    m_hodin = new QLineEdit(ev.hodin.isValid() ? QLocale(QLocale::Czech).toString(ev.hodin.toDouble()) : QString());
    m_hodin->setObjectName(QStringLiteral("Skoleni_hodin"));
    m_hodin->setFixedWidth(60);
    m_poznamka = new QPlainTextEdit(ev.poznamka);
    m_poznamka->setObjectName(QStringLiteral("Skoleni_poznamka"));
    m_poznamka->setFixedHeight(50);
    head->addWidget(new QLabel(QStringLiteral("Druh")), 0, 0);
    head->addWidget(m_druh, 0, 1);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("od")));
    dates->addWidget(m_od);
    dates->addWidget(new QLabel(QStringLiteral("do")));
    dates->addWidget(m_do);
    dates->addWidget(new QLabel(QStringLiteral("hodin")));
    dates->addWidget(m_hodin);
    dates->addStretch();
    head->addLayout(dates, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("Název školení")), 1, 0);
    head->addWidget(m_nazev, 1, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("Poznámky")), 2, 0, Qt::AlignTop);
    head->addWidget(m_poznamka, 2, 1, 1, 2);
    lay->addLayout(head);

    auto *box = new QGroupBox(QStringLiteral("Účast:"));
    auto *bl = new QVBoxLayout(box);
    auto *host = new QWidget;
    auto *grid = new QGridLayout(host);
    grid->setVerticalSpacing(2);
    const QStringList titles{QStringLiteral("Jméno"), QStringLiteral("Příjmení"), QStringLiteral("Os. číslo"),
                             QStringLiteral("Číslo průkazu"), QStringLiteral("Vyhověl"), QStringLiteral("Poznámka")};
    for (int c = 0; c < titles.size(); ++c)
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(titles[c])), 0, c);
    for (int i = 0; i < m_parts.size(); ++i) {
        const Participant &p = m_parts[i];
        auto ro = [](const QString &t) {
            auto *e = new QLineEdit(t);
            e->setReadOnly(true);
            return e;
        };
        RowWidgets w;
        // The certificate cell starts empty and is filled by DBComboDruhChange. Its object name is
        // numbered from 1, so row 0 is "ePruk1".
        w.cert = ro(QString());
        w.cert->setObjectName(QStringLiteral("ePruk") + QString::number(i + 1));
        w.pass = new QCheckBox;
        w.pass->setChecked(p.vyhovel);
        // The "tag" property carries the person id on the check box itself.
        w.pass->setProperty("tag", p.osId);
        w.note = new QPlainTextEdit(p.poznamka);
        // Sizes the note editor to about the height of a one-line edit, so rows stay compact.
        w.note->setFixedHeight(w.cert->sizeHint().height() + 4);
        grid->addWidget(ro(p.jmeno), i + 1, 0);
        grid->addWidget(ro(p.prijmeni), i + 1, 1);
        grid->addWidget(ro(p.osCislo), i + 1, 2);
        grid->addWidget(w.cert, i + 1, 3);
        grid->addWidget(w.pass, i + 1, 4, Qt::AlignCenter);
        grid->addWidget(w.note, i + 1, 5);
        // clicked fires only on user clicks, not on setChecked. So the rollback in VyhovelClick
        // does not call it again. i is captured by value to pick the row.
        connect(w.pass, &QCheckBox::clicked, this, [this, i] { VyhovelClick(i); });
        m_rows << w;
    }
    // Stretches the row after the last participant, so participant rows stay packed at the top of
    // the scroll area.
    grid->setRowStretch(m_parts.size() + 1, 1);
    grid->setColumnStretch(5, 1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(host);
    bl->addWidget(scroll);
    lay->addWidget(box, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *confirm = new QPushButton(QStringLiteral("Potvrdit účast"));
    confirm->setObjectName(QStringLiteral("Potvrdit"));
    auto *close = new QPushButton(QStringLiteral("Zavřít"));
    close->setObjectName(QStringLiteral("Zavrit"));
    connect(confirm, &QPushButton::clicked, this, [this] { PotvrditClick(); });
    connect(close, &QPushButton::clicked, this, &TfSkoleni::ZavritClick);
    buttons->addWidget(confirm);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    // Connected only after all rows exist, then called once by hand so the certificate numbers for
    // the loaded function are shown at opening.
    connect(m_druh, &QComboBox::currentIndexChanged, this, &TfSkoleni::DBComboDruhChange);
    DBComboDruhChange();
    tz::gui::fitWindow(this, QSize(820, 480));
}

// Fills each participant's certificate cell for the selected function. With the empty entry
// selected, every cell is cleared.
void TfSkoleni::DBComboDruhChange()
{
    const QString druh = m_druh->currentData().toString();
    for (int i = 0; i < m_parts.size(); ++i) {
        QString number;
        if (!druh.isEmpty()) {
            try {
                number = certificateNumber(m_db, m_parts[i].osId, druh);
            } catch (const Error &e) {
                // On a read failure the loop stops after one message. Rows after the failing one
                // keep their previous text.
                showError(this, e.userText());
                return;
            }
        }
        m_rows[i].cert->setText(number);
    }
}

// Writes the new mark right away. m_parts changes only after the write succeeds, so on failure the
// box can be reset from it.
void TfSkoleni::VyhovelClick(int index)
{
    try {
        setPassed(m_db, m_id, m_parts[index].osId, m_rows[index].pass->isChecked());
        m_parts[index].vyhovel = m_rows[index].pass->isChecked();
    } catch (const Error &e) {
        showError(this, e.userText());
        m_rows[index].pass->setChecked(m_parts[index].vyhovel);
    }
}

// Checks the input, stores the event and closes with result 1 once everything is stored. When it
// refuses, the dialog stays open with focus on the bad field.
bool TfSkoleni::PotvrditClick()
{
    TrainingEventData d;
    d.druh = m_druh->currentData().toString();
    d.nazev = m_nazev->text().trimmed();
    d.poznamka = m_poznamka->toPlainText();
    // Each date edit is paired with the field it fills. An empty edit leaves its date invalid, and
    // confirmTrainingEvent then replaces an invalid start with today.
    const std::pair<QLineEdit *, QDate *> dates[] = {{m_od, &d.od}, {m_do, &d.do_}};
    const QString captions[] = {QStringLiteral("od"), QStringLiteral("do")};
    for (int i = 0; i < 2; ++i) {
        const QString t = dates[i].first->text().trimmed();
        if (t.isEmpty())
            continue;
        *dates[i].second = tz::parseDate(t);
        if (!dates[i].second->isValid()) {
            showError(this, QStringLiteral("\"%1\" není platné datum (pole %2). Zadejte datum ve tvaru den.měsíc.rok.")
                                .arg(t, captions[i]));
            dates[i].first->setFocus();
            return false;
        }
    }
    if (const QString h = m_hodin->text().trimmed(); !h.isEmpty()) {
        bool ok = false;
        // A dot is turned into a comma before Czech parsing, so "7.5" and "7,5" both give 7.5.
        // Negative values are refused.
        const double v = QLocale(QLocale::Czech).toDouble(QString(h).replace(QLatin1Char('.'), QLatin1Char(',')), &ok);
        if (!ok || v < 0) {
            showError(this, QStringLiteral("\"%1\" není číslo (pole hodin).").arg(h));
            m_hodin->setFocus();
            return false;
        }
        d.hodin = v;
    }
    // Notes are keyed by person id, not row index, because that is how confirmTrainingEvent
    // matches them.
    QMap<int, QString> notes;
    for (int i = 0; i < m_parts.size(); ++i)
        notes.insert(m_parts[i].osId, m_rows[i].note->toPlainText());
    try {
        m_outcome = confirmTrainingEvent(m_db, m_id, d, notes);
    } catch (const Error &e) {
        showError(this, e.userText());
        return false;
    }
    tz::gui::inform(this, trainingOutcomeText(m_outcome, d), QStringLiteral("Školení"));
    // m_closing lets reject() pass straight to QDialog while done() is closing the window.
    m_closing = true;
    done(1);
    return true;
}

// Result 2 marks the event as not confirmed. runTrainingEvent then deletes it.
void TfSkoleni::ZavritClick()
{
    m_closing = true;
    done(2);
}

// Escape and the window's close button come here. While not closing, they are routed through
// ZavritClick, so every way out except confirming ends with result 2.
void TfSkoleni::reject()
{
    if (!m_closing)
        ZavritClick();
    else
        QDialog::reject();
}

// If the event cannot be created, the error is shown and the dialog is not opened. Any result
// other than 1 deletes the event together with its participations. A failed delete is only
// reported, and the return value still reflects the dialog's result.
bool runTrainingEvent(QWidget *parent, tz::db::Database &db, const QList<int> &osIds)
{
    int id = 0;
    try {
        id = createTrainingEvent(db, osIds);
    } catch (const Error &e) {
        showError(parent, e.userText());
        return false;
    }
    TfSkoleni w(db, id, parent);
    const bool confirmed = w.exec() == 1;
    if (!confirmed) {
        try {
            deleteTrainingEvent(db, id);
        } catch (const Error &e) {
            showError(parent, e.userText());
        }
    }
    return confirmed;
}

namespace {

// Makes an empty table of the given columns that cannot be edited and selects one whole row at a
// time. The caller sets the row count before filling it.
QTableWidget *readOnlyGrid(const QString &name, const QStringList &titles)
{
    auto *g = new QTableWidget(0, int(titles.size()));
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Puts one new item per text into the row, from column 0. The row must already be within the
// table's row count.
void putRow(QTableWidget *g, int row, const QStringList &texts)
{
    for (int c = 0; c < texts.size(); ++c)
        g->setItem(row, c, new QTableWidgetItem(texts[c]));
}

QString dateText(const QDate &d)
{
    return d.isValid() ? tz::formatDate(d) : QString();
}

} // namespace

// The first event is selected at opening, which fills the participants table.
TfPrehledSkoleni::TfPrehledSkoleni(tz::db::Database &db, int firma1, int firma2, QWidget *parent)
    : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("Přehled školení"));
    setObjectName(QStringLiteral("TfPrehledSkoleni"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Proběhlá školení (nejnovější nahoře):")));
    m_events = readOnlyGrid(QStringLiteral("GridSkoleni"), {QStringLiteral("Od"), QStringLiteral("Do"), QStringLiteral("Funkce"),
                                                             QStringLiteral("Název"), QStringLiteral("Účastníků"),
                                                             QStringLiteral("Vyhovělo")});
    lay->addWidget(m_events, 1);
    lay->addWidget(new QLabel(QStringLiteral("Účastníci vybraného školení:")));
    m_people = readOnlyGrid(QStringLiteral("GridUcastnici"), {QStringLiteral("Příjmení"), QStringLiteral("Jméno"),
                                                               QStringLiteral("Osobní č."), QStringLiteral("Výsledek"),
                                                               QStringLiteral("Poznámka")});
    lay->addWidget(m_people, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Zavřít"));
    close->setObjectName(QStringLiteral("Zavrit"));
    buttons->addWidget(close);
    lay->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    try {
        // On failure the message is shown and the events table stays empty.
        m_list = trainingEvents(db, firma1, firma2);
    } catch (const Error &e) {
        showError(this, e.userText());
    }
    m_events->setRowCount(int(m_list.size()));
    for (int i = 0; i < m_list.size(); ++i) {
        const TrainingEventSummary &e = m_list[i];
        putRow(m_events, i, {dateText(e.od), dateText(e.do_), e.funkce, e.nazev, QString::number(e.participants),
                             QString::number(e.passed)});
    }
    m_events->resizeColumnsToContents();
    // Only the new current row is used. A row of -1, when the selection is cleared, empties the
    // participants table.
    connect(m_events, &QTableWidget::currentCellChanged, this, [this](int row) { showParticipants(row); });
    if (!m_list.isEmpty())
        m_events->setCurrentCell(0, 0);
    resize(760, 520);
}

// Clears the table first, so an out-of-range row or a failed read leaves it empty.
void TfPrehledSkoleni::showParticipants(int row)
{
    m_people->setRowCount(0);
    if (row < 0 || row >= m_list.size())
        return;
    QVector<Participant> parts;
    try {
        parts = participants(m_db, m_list[row].id);
    } catch (const Error &e) {
        showError(this, e.userText());
        return;
    }
    m_people->setRowCount(int(parts.size()));
    for (int i = 0; i < parts.size(); ++i) {
        const Participant &p = parts[i];
        // Line breaks in notes become spaces so each note fits one table cell.
        putRow(m_people, i, {p.prijmeni, p.jmeno, p.osCislo, trainingResultText(p.vyhovel),
                             QString(p.poznamka).replace(QLatin1Char('\n'), QLatin1Char(' '))});
    }
    m_people->resizeColumnsToContents();
}

void showTrainingEvents(QWidget *parent, tz::db::Database &db, int firma1, int firma2)
{
    TfPrehledSkoleni w(db, firma1, firma2, parent);
    w.exec();
}

} // namespace tz::per
