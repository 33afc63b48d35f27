#pragma once
// Steel constructions without widgets: the fields the card shows with their
// labels and hints, and the persons it offers for the responsible roles.
#include "db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tz::ok {

// The groups of the card, in the order shown.
enum class Group { Identification, Dimensions, Cranes, Placement, Persons, Inspections };

struct ConstructionField
{
    Group group;
    QString field;   // column of ok_basic
    QString label;   // label on the card, also the field's name in messages
    QString hint;
    int codeListTag = 0;   // the equipment forms' code-list tag (1 to 9) of a pick list, 0 for none
};

// Every field of the card except the inspection schedules and the note.
const QVector<ConstructionField> &constructionFields();
// The label of a field (empty when the card does not show it).
QString constructionLabel(const QString &field);

// The evidence numbers of the cranes of the companies firma1..firma2, offered
// for "Provozovaný jeřáb 1" to 4 ("MJ-01"; the construction stores the text),
// numbers in numeric order.
QStringList craneChoices(tz::db::Database &db, int firma1, int firma2);

// The kinds of joint offered for "Druh spojení OK".
QStringList jointKinds();

// One inspection schedule of a construction: last date, next date, interval.
struct ConstructionSchedule
{
    QString title;      // "Preventivní", "Podrobná"
    QString last, next, interval;
    QString intervalHint;
    int maxMonths;      // the standard's maximum interval, quoted in the hint
};
const QVector<ConstructionSchedule> &constructionSchedules();

// A person offered for the responsible roles: the key stored and the text shown.
struct PersonChoice
{
    int osId = 0;
    QString text;   // surname (with the first name when two share a surname)
};
// The persons of the companies firma1..firma2, by surname.
QVector<PersonChoice> personChoices(tz::db::Database &db, int firma1, int firma2);
// The text for a stored person key that is not among the choices (another
// company's person, or one removed meanwhile): the value is kept and shown.
QString unknownPersonText(tz::db::Database &db, int osId);

} // namespace tz::ok
