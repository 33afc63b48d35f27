#pragma once
// The technician's part of the web service without HTTP: finding an item by
// its code, its card with due dates and history, what a new inspection offers
// (checklist, defect catalogue, technicians), recording an accessory or an
// equipment inspection from the JSON a page sends, photographs and the
// protocol as PDF. Every rule is the registers' own (inspectionentry.h,
// massinspection.h, attachments.h, equipmentprint.h); this layer only turns
// JSON into their inputs and their results into JSON.
//
// Problems a user can fix raise tz::db::Error with a Czech text; the caller
// answers them with status 400 (or 404 where the text says that a record is
// missing: NotFound).
#include "datamodule.h"

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tz::web::tech {

// A record that is not stored (answered with 404).
class NotFound : public tz::db::Error
{
public:
    using tz::db::Error::Error;
};

// Items whose evidence number is the code's (a scanned label "EVID | Firma"
// or a typed evidence number): [{registr, poradi, evid, firma, nazev}].
QJsonArray findItems(tz::db::TDM &dm, const QString &code);

// The card of an equipment item: its data, the five checks with their last
// and next dates and state ("po", "brzy", ""), its inspections (newest first)
// and attachments count per inspection.
QJsonObject equipmentCard(tz::db::Database &db, int poradi, const QDate &today);
// The card of a lifting accessory: its data, both schedules and its
// inspections (newest first).
QJsonObject accessoryCard(tz::db::Database &db, int poradi, const QDate &today);

// What a new equipment inspection of `kind` offers: the checklist of the
// template the item's kind gets, the defect catalogue, the technicians.
QJsonObject inspectionForm(tz::db::Database &db, int poradi, const QString &kind);

// Records an equipment inspection sent as JSON (see technician.cpp for the
// fields); the answer names the inspection, its protocol number and defects.
QJsonObject submitEquipmentInspection(tz::db::Database &db, const QJsonObject &body, const QDate &today);
// Records an accessory inspection sent as JSON.
QJsonObject submitAccessoryInspection(tz::db::Database &db, const QJsonObject &body, const QDate &today);

// Stores a photograph of an inspection (defect 0) or of one of its defects.
QJsonObject addInspectionPhoto(tz::db::Database &db, int inspection, int defect, const QString &fileName,
                               const QByteArray &bytes, const QDate &today);

// The protocol of an inspection as PDF through the report engine (the
// definition of the program folder, else the one beside the programs).
QByteArray protocolPdf(tz::db::TDM &dm, const QString &programFolder, int inspection);

// A date of the pages (ISO yyyy-mm-dd or d.m.yyyy); invalid when neither.
QDate pageDate(const QString &text);

} // namespace tz::web::tech
