#pragma once
// Training events: the persons of the due list gathered into one event (one
// participant row per person), attendance and pass marks, and the confirmation
// that moves the last and next training of one function of those who passed.
#include "db.h"
#include "personrules.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

namespace tz::db {
class Dataset;
}

namespace tz::per {

struct Participant
{
    int osId = 0;
    QString jmeno, prijmeni, osCislo;
    bool vyhovel = false;
    QString poznamka;
};

// The event's own fields as the training window edits them.
struct TrainingEventData
{
    QString druh;          // function code (empty: none chosen)
    QDate od, do_;
    QString nazev;
    QVariant hodin;        // hours, empty when not given
    QString poznamka;
};

// The persons of a due list (its column OS_ID), each once, in list order.
QList<int> personsOfDueList(tz::db::Dataset &plan);

// Stores a new event with the persons as participants (a person listed twice
// takes part once), all in one transaction; the event number.
int createTrainingEvent(tz::db::Database &db, const QList<int> &osIds);

// Removes the event and its participants in one transaction.
void deleteTrainingEvent(tz::db::Database &db, int skoleniId);

// The participants with their names, by person number.
QVector<Participant> participants(tz::db::Database &db, int skoleniId);

// Records at once whether the participant passed.
void setPassed(tz::db::Database &db, int skoleniId, int osId, bool passed);

// The event's stored fields.
TrainingEventData readTrainingEvent(tz::db::Database &db, int skoleniId);

// The functions that are trained among the shown ones (the event's choice),
// with or without a certificate ("Pracovníci ve výškách").
QVector<FunctionDef> trainingFunctions(tz::db::Database &db);

// The participant's certificate number of a function (empty when he does not hold it).
QString certificateNumber(tz::db::Database &db, int osId, const QString &druh);

// What a confirmation did with the participants holding the chosen function.
struct TrainingOutcome
{
    int moved = 0;       // passed: last and next training moved
    int notPassed = 0;   // not marked "Vyhověl": left as they were, still due
    int newerKept = 0;   // passed, but their stored last training is later than the event
    int participants = 0;
    int passed = 0;      // participants marked "Vyhověl" (in any function)
};

// Confirms the event in one transaction: the event's fields are stored (an
// empty "od" becomes today), the notes of the participants (by Os_id) too, and
// when a function is chosen every participant holding it who is marked
// "Vyhověl" gets the event's "od" as his last training, the event as its link,
// and the next training 30 days per month of his interval later (none without
// an interval). A participant who did not pass keeps his dates (he stays due);
// a stored last training later than "od" is never moved back.
TrainingOutcome confirmTrainingEvent(tz::db::Database &db, int skoleniId, TrainingEventData data,
                                     const QMap<int, QString> &notes = {});

// A past training event as the overview lists it.
struct TrainingEventSummary
{
    int id = 0;
    QDate od, do_;
    QString druh, funkce;  // function code and name (empty: none chosen)
    QString nazev;
    int participants = 0;
    int passed = 0;
};

// The training events with a participant of the companies firma1..firma2,
// the latest first.
QVector<TrainingEventSummary> trainingEvents(tz::db::Database &db, int firma1, int firma2);

// "Vyhověl" / "Nevyhověl" of a participant.
QString trainingResultText(bool passed);

// The closing message of a confirmation, counting who was moved and who not.
QString trainingOutcomeText(const TrainingOutcome &o, const TrainingEventData &data);

} // namespace tz::per
