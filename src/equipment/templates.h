#pragma once
// Protocol templates of equipment inspections on the data side: the catalogue
// of checklist items (zz_cis_revize), the templates (zz_h_sada_revize) with
// their members (zz_sada_revize), and the assignment of a template and a
// title to each inspection kind and equipment kind (zz_roz_revize).
//
// Items 1 to 7 of the catalogue and templates 1 and 2 are the standard ones
// of the installation: the standard items are neither deleted nor changed,
// the standard templates are neither deleted nor changed in their members.
// Every refusal raises tz::db::Error with a Czech text and changes nothing.
#include "db.h"
#include "inspections.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace tz::eq {

// Items below this number are the standard items.
constexpr int FirstOwnCatalogueItem = 8;
inline bool isStandardItem(int polozka) { return polozka < FirstOwnCatalogueItem; }
// Templates up to this number are the standard templates (1 is also the
// template of inspections without an assignment).
constexpr int LastStandardTemplate = 2;
inline bool isStandardTemplate(int id) { return id <= LastStandardTemplate; }

// Widths of the text columns.
constexpr int CatalogueTextWidth = 255;    // zz_cis_revize.Popis
constexpr int CatalogueValueTextWidth = 100; // zz_cis_revize.Doplneni
constexpr int TemplateNameWidth = 30;      // zz_h_sada_revize.Nazev
constexpr int MemberLabelWidth = 10;       // zz_sada_revize.Oznaceni
constexpr int AssignmentTitleWidth = 255;  // zz_roz_revize.Nadpis

// One item of the catalogue: a condition to check.
struct CatalogueItem
{
    int polozka = 0;        // 0 for an item not stored yet
    QString popis;          // the condition
    bool potvrzovat = false; // confirmed by yes/no
    QString doplneni;       // shown before the value box
    bool cislo = false;     // a value is entered (CISLO = 1)
    bool text = false;      // a free text is written instead (TEXT = 1)
    bool isStandard() const { return polozka > 0 && isStandardItem(polozka); }
};

// The catalogue by item number.
QVector<CatalogueItem> catalogueItems(tz::db::Database &db);
std::optional<CatalogueItem> catalogueItem(tz::db::Database &db, int polozka);
// Adds an item with the next number (the largest plus one, never a standard
// number); returns the number. An empty condition is refused.
int addCatalogueItem(tz::db::Database &db, const CatalogueItem &item);
// Stores the texts and flags of an item; standard items are refused. False
// when the item is gone.
bool updateCatalogueItem(tz::db::Database &db, const CatalogueItem &item);
// Deletes an item; standard items are refused. Templates and stored
// checklists that name it keep their rows. False when it is gone.
bool deleteCatalogueItem(tz::db::Database &db, int polozka);

// A template.
struct ChecklistTemplate
{
    int id = 0;
    QString nazev;
    bool isStandard() const { return isStandardTemplate(id); }
};
// The templates by number.
QVector<ChecklistTemplate> templates(tz::db::Database &db);
// Creates an empty template named `name` (trimmed); returns its number, or
// nullopt for an empty name, which creates nothing. A name longer than the
// column is refused.
std::optional<int> createTemplate(tz::db::Database &db, const QString &name);
// Deletes a template and its members in one transaction; the standard
// templates are refused. Assignment rows that name it are left as they are.
// False when there is no such template.
bool deleteTemplate(tz::db::Database &db, int id);

// A member of a template with its catalogue item (missing when the item was
// deleted from the catalogue).
struct TemplateMember
{
    int id = 0;       // the template
    QString oznaceni; // label and sort key, compared as text
    int polozka = 0;
    std::optional<CatalogueItem> item;
};
// The members of a template ordered by their labels as text ("1", "10", "2";
// an empty label first), then by item number.
QVector<TemplateMember> members(tz::db::Database &db, int id);
// Compares two labels as the members are ordered.
bool labelLess(const QString &a, const QString &b);
// The member of a template that holds a catalogue item, if any.
std::optional<TemplateMember> memberOf(tz::db::Database &db, int id, int polozka);
// Why the template `id` cannot take the catalogue item `polozka` again: the
// Czech text when it already holds it, empty otherwise.
QString duplicateMember(tz::db::Database &db, int id, int polozka);
// Adds a catalogue item to a template under a label (may be empty). Refused:
// a standard template, an unknown template or item, an item the template
// already holds, a label longer than the column.
void addMember(tz::db::Database &db, int id, int polozka, const QString &oznaceni);
// Removes a member; the standard templates are refused. False when it is gone.
bool removeMember(tz::db::Database &db, int id, int polozka);

// A template as an inspection will offer it: its members that are in the
// catalogue, as checklist rows without answers, in label order.
QVector<ChecklistRow> templatePreview(tz::db::Database &db, int id);

// A row of the assignment of templates.
struct TemplateAssignment
{
    int id = 0;
    QString typR;          // inspection kind "1" .. "3"
    QString typZ;          // equipment kind letter
    QString nadpis;        // the protocol's title
    QVariant sada;         // the template (null when none)
    QString inspectionName; // "Revize", "Revizní zkouška", "Inspekce"
    QString equipmentName;  // "Mostový", ...
    QString templateName;   // empty when the template is gone
};
// The assignment rows by inspection kind and equipment kind.
QVector<TemplateAssignment> assignments(tz::db::Database &db);
// Stores the title and template of an assignment row (the only things the
// window changes). An unknown template or a title longer than the column is
// refused. False when the row is gone.
bool updateAssignment(tz::db::Database &db, int id, const QString &nadpis, int sada);

} // namespace tz::eq
