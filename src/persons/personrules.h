#pragma once
// Persons: the functions a person holds, with the certificate, the last and
// next training and the last and next medical check of each; the next dates
// derived from the last ones; the birth date read from the birth number. No
// widgets: the person form and the command line share these rules.
#include "db.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

namespace tz::per {

// A function of the catalogue l_funkce that the program offers (zobrazit = 1).
// Catalogues without the columns of certificate, training and check take all
// three, with no default intervals.
struct FunctionDef
{
    QString druh;
    QString nazev;
    bool prukaz = true;
    bool skoleni = true;
    bool prohlidka = true;
    int intervalSkol = 0;  // default interval of trainings in months, 0 = none
    int intervalProhl = 0; // default interval of checks in months, 0 = none
};

// The shown functions in the catalogue's order.
QVector<FunctionDef> shownFunctions(tz::db::Database &db);

// The certificate of a function row.
struct Certificate
{
    QString prukaz;     // number
    QDate datum;        // issued
    QString rozsah;     // scope
    QDate platnost;     // valid until
    bool operator==(const Certificate &) const = default;
};

// One row of l_zarazeni: a function the person holds. Intervals are months,
// 0 when empty.
struct FunctionRow
{
    QString druh;
    Certificate cert;
    QDate skoleni, skoleniPlan;
    int skoleniInterval = 0;
    QDate prohlidka, prohlidkaPlan;
    int prohlidkaInterval = 0;
    bool operator==(const FunctionRow &) const = default;
};

// The person's function rows, in the order of their codes.
QVector<FunctionRow> readFunctionRows(tz::db::Database &db, int osId);

// Stores what the form shows, in one transaction: every row of `held` is
// updated or inserted (the training and check links are kept); every function
// of `offered` that is not held is deleted. Functions outside `offered` stay.
void saveFunctionRows(tz::db::Database &db, int osId, const QVector<FunctionRow> &held, const QStringList &offered);

// The certificate of the person's row of one function (located by person and
// function); false when the person does not hold it yet.
bool readCertificate(tz::db::Database &db, int osId, const QString &druh, Certificate *out);
// Writes the certificate into the person's row of that function; false when
// there is no such row (nothing is written).
bool writeCertificate(tz::db::Database &db, int osId, const QString &druh, const Certificate &c);

// Next training or medical check on the person form: the last date plus the
// interval by the month step (the day clipped to 28 in February and to 30 in
// April, June, September and November). No date when the last date is empty
// or the interval is below one month.
QDate nextByMonths(const QDate &last, int months);

// Next training set by a training event: the last training plus 30 days for
// every month of the interval. No date when either is missing.
QDate nextTrainingOfEvent(const QDate &last, int months);

// Whether leaving a last-date edit computes the next date: the edit holds a
// date that differs from the one remembered on entering (an empty edit is
// remembered as empty, so any date typed into it counts).
bool lastDateChanged(const QDate &remembered, const QDate &now);

// Birth date from the birth number YYMMDD...: a month above 12 is lowered by
// 50, the century is always 19. No date for a number shorter than six
// characters or one that gives no valid date.
QDate birthDateFromRc(const QString &rc);

} // namespace tz::per
