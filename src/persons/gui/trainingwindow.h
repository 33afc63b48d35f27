#pragma once
// The training window "Školení": the event's fields, the function trained, and
// the participants with their certificate numbers, pass marks and notes.
// "Potvrdit účast" stores the event and moves the training of the chosen
// function of the participants marked "Vyhověl", and says how many it moved; "Zavřít" leaves the event for the caller to remove.
#include "trainingevent.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace tz::per {

class TfSkoleni : public QDialog
{
    Q_OBJECT
public:
    TfSkoleni(tz::db::Database &db, int skoleniId, QWidget *parent = nullptr);

    // The function chosen: the participants' certificate numbers of it.
    void DBComboDruhChange();
    // A pass mark clicked: stored at once.
    void VyhovelClick(int index);
    // "Potvrdit účast" (result 1); false when refused (message shown).
    bool PotvrditClick();
    // "Zavřít" (result 2).
    void ZavritClick();

    int skoleniId() const { return m_id; }
    int participantCount() const { return m_parts.size(); }
    const Participant &participant(int i) const { return m_parts[i]; }
    QComboBox *functionCombo() const { return m_druh; }
    QLineEdit *certificateEdit(int i) const { return m_rows[i].cert; }
    QCheckBox *passBox(int i) const { return m_rows[i].pass; }
    QPlainTextEdit *noteEdit(int i) const { return m_rows[i].note; }
    QLineEdit *odEdit() const { return m_od; }
    QLineEdit *nazevEdit() const { return m_nazev; }
    // What the last confirmation did (also shown in its closing message).
    const TrainingOutcome &outcome() const { return m_outcome; }

protected:
    void reject() override;

private:
    struct RowWidgets
    {
        QLineEdit *cert = nullptr;
        QCheckBox *pass = nullptr;
        QPlainTextEdit *note = nullptr;
    };
    tz::db::Database &m_db;
    int m_id;
    QVector<FunctionDef> m_functions;
    QVector<Participant> m_parts;
    QVector<RowWidgets> m_rows;
    QComboBox *m_druh;
    QLineEdit *m_od, *m_do, *m_nazev, *m_hodin;
    QPlainTextEdit *m_poznamka;
    TrainingOutcome m_outcome;
    bool m_closing = false;
};

// "Přehled školení": the past training events of the chosen companies, the
// latest first, and the participants of the event chosen with their results
// and notes. Only shows; nothing is changed.
class TfPrehledSkoleni : public QDialog
{
    Q_OBJECT
public:
    TfPrehledSkoleni(tz::db::Database &db, int firma1, int firma2, QWidget *parent = nullptr);

    QTableWidget *eventsGrid() const { return m_events; }
    QTableWidget *participantsGrid() const { return m_people; }
    // Shows the participants of the event of that row of the events grid.
    void showParticipants(int row);

private:
    tz::db::Database &m_db;
    QVector<TrainingEventSummary> m_list;
    QTableWidget *m_events;
    QTableWidget *m_people;
};

// Opens "Přehled školení" modally.
void showTrainingEvents(QWidget *parent, tz::db::Database &db, int firma1, int firma2);

// "Školení" of the persons' planning page: stores an event with the persons
// (each once), shows the window, and removes the event again unless it was
// confirmed. True when confirmed.
bool runTrainingEvent(QWidget *parent, tz::db::Database &db, const QList<int> &osIds);

} // namespace tz::per
