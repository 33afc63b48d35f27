#pragma once
// Training events: the persons of the due list gathered into one event (one
// participant row per person), attendance and pass marks, and the confirmation
// that moves every participant's last and next training of one function.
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

// The functions with a certificate among the shown ones (the event's choice).
QVector<FunctionDef> certificateFunctions(tz::db::Database &db);

// The participant's certificate number of a function (empty when he does not hold it).
QString certificateNumber(tz::db::Database &db, int osId, const QString &druh);

// Confirms the event in one transaction: the event's fields are stored (an
// empty "od" becomes today), the notes of the participants (by Os_id) too, and
// when a function is chosen every participant holding it gets the event's
// "od" as his last training, the event as its link, and the next training 30
// days per month of his interval later (none without an interval).
// The number of function rows moved.
int confirmTrainingEvent(tz::db::Database &db, int skoleniId, TrainingEventData data,
                         const QMap<int, QString> &notes = {});

} // namespace tz::per
