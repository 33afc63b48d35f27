#pragma once
// What a customer's account sees of its company: the items of every register
// with their next checks and states ("po termínu", "do 30 dnů"), the due
// list, one item with its inspections. The states and the due list are the
// planning rules of the registers (planning.h); nothing here decides a date.
#include "db.h"
#include "planning.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace tz::web {

// The register of its code ("vp", "zz", "osoby", "ok", "oppp"); nullopt otherwise.
std::optional<tz::db::PlanRegister> registerOfCode(const QString &code);

// {"stav": "po termínu"|"do 30 dnů"|"", "trida": "po"|"brzy"|""}
QJsonObject stateJson(tz::db::DueState s);

// The company's items of a register: [{klic, druh, evid, popis, umisteni,
// terminy: [{kontrola, datum, stav}], nejblizsi, stav, trida}], ordered by
// evidence number. Items withdrawn from service are marked ("vyrazeno").
QJsonArray companyItems(tz::db::Database &db, tz::db::PlanRegister reg, int firma, const QDate &today);

// The company's checks overdue or due within 30 days, every register:
// [{registr, klic, kontrola, datum, stav, trida, druh, evid, popis, umisteni}].
QJsonArray companyDueList(tz::db::Database &db, int firma, const QDate &today);

// One item of the company with its texts, checks and inspections; nullopt
// when the item does not exist or belongs to another company.
std::optional<QJsonObject> companyItem(tz::db::Database &db, tz::db::PlanRegister reg, int key, int firma, const QDate &today);

// The company of an equipment inspection (0 when there is none).
int companyOfEquipmentInspection(tz::db::Database &db, int inspectionId);
// The company of a lifting accessory (0 when there is none).
int companyOfAccessory(tz::db::Database &db, int poradi);

} // namespace tz::web
