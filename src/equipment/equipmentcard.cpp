/*
 * Implements the rules of the lifting-equipment card that react to edits of its fields, working on
 * the item dataset and on zz_revize of a TDM. Each Enter method stores a field's value in
 * m_remembered. The matching Exit method compares against that value and acts only on a real
 * change, recording an inspection or recomputing the next due dates. A new item is posted when its
 * first inspection is recorded and tracked in m_created; confirm keeps it, and cancel discards it
 * together with what hangs on it. guardDefectNumbers numbers the defects of each inspection.
 */
#include "equipmentcard.h"
#include "deletion.h"

namespace tz::eq {

using tz::db::Dataset;
using tz::db::Database;

namespace {

// Two invalid or null dates count as the same, while one valid and one invalid differ. Example:
// null against a date is a change; null against null is not.
bool sameDate(const QVariant &a, const QVariant &b)
{
    const QDate da = a.toDate(), db = b.toDate();
    if (!da.isValid() || !db.isValid())
        return da.isValid() == db.isValid();
    return da == db;
}

QString intervalText(const QVariant &v)
{
    // Compared as trimmed text, so "12" and "12 " are equal, and null equals an empty string.
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool isEmptyValue(const QVariant &v)
{
    // Invalid, null and blank text all count as empty.
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

void guardDefectNumbers(tz::db::TDM &dm)
{
    Database *db = dm.db();
    // Each new zz_zavady row gets a PC one above the highest PC for its ID, so the first defect of
    // an inspection gets 1. Example: existing PCs 1, 2 and 5 give 6.
    dm.zz_zavady.allocateKey = [db](Dataset &d) {
        const QVariant id = d.value(QStringLiteral("ID"));
        const QVariant max = db->scalar(QStringLiteral("Select max(pc) from zz_zavady where id=:id"), tz::db::Params{{"id", id}});
        d.setFieldValue(QStringLiteral("PC"), max.isNull() ? 1 : max.toInt() + 1);
    };
}

EquipmentCardRules::EquipmentCardRules(tz::db::TDM &dm) : m_dm(dm) {}

QDate EquipmentCardRules::dateOf(const QString &field) const
{
    return item().value(field).toDate();
}

void EquipmentCardRules::setNext(const CheckInfo &c, const QDate &next)
{
    if (next.isValid())
        item().setFieldValue(c.nextField, next);
}

void EquipmentCardRules::remember()
{
    Dataset &v = item();
    // A row exists when the dataset is editing, or when it is open and positioned on a record.
    // Otherwise nulls are remembered, so any later value counts as a change.
    const bool hasRow = v.isEditing() || (v.isOpen() && v.recNo() >= 0);
    for (const CheckInfo &c : checks()) {
        m_remembered.insert(c.lastField, hasRow ? v.value(c.lastField) : QVariant());
        m_remembered.insert(c.intervalField, hasRow ? v.value(c.intervalField) : QVariant());
    }
}

void EquipmentCardRules::RevizeEnter(int tag)
{
    if (const CheckInfo *c = checkByTag(tag))
        m_remembered.insert(c->lastField, item().value(c->lastField));
}

std::optional<NewInspection> EquipmentCardRules::RevizeExit(int tag)
{
    const CheckInfo *c = checkByTag(tag);
    Dataset &v = item();
    // Acts only while editing and only on a changed date. The new value is remembered before
    // anything else, so leaving the field again does nothing. A date cleared to invalid returns
    // nullopt and leaves the next date untouched.
    if (!c || !v.isEditing())
        return std::nullopt;
    const QVariant now = v.value(c->lastField);
    if (sameDate(now, m_remembered.value(c->lastField)))
        return std::nullopt;
    m_remembered.insert(c->lastField, now);
    const QDate last = now.toDate();
    if (!last.isValid())
        return std::nullopt;
    std::optional<NewInspection> rec;
    if (c->records) {
        // Recording needs the item's Poradi, so a new item is posted here first.
        const int poradi = storeItem();
        // the validity as the inspection window derives it from the date
        rec = createInspection(*m_dm.db(), poradi, c->kind, last, v.value(QStringLiteral("Druh")).toString(),
                               validityOf(c->kind, last));
        // Ids recorded while the card is open; confirm and cancel both clear the list.
        m_recorded << rec->id;
        // the history grid shows the new inspection, and the window edits it
        if (m_dm.zz_revize.isOpen()) {
            m_dm.zz_revize.refresh();
            m_dm.zz_revize.locate(QStringLiteral("iD"), rec->id);
        }
    }
    // The next date is derived from the new last date, the interval and Next_RevZk. An invalid
    // result leaves the stored next date as it was, through setNext.
    setNext(*c, nextDueDate(c->tag, last, v.value(c->intervalField), dateOf(QStringLiteral("Next_RevZk"))));
    return rec;
}

void EquipmentCardRules::IntervalEnter(int tag)
{
    if (const CheckInfo *c = checkByTag(tag))
        m_remembered.insert(c->intervalField, item().value(c->intervalField));
}

bool EquipmentCardRules::IntervalExit(int tag)
{
    const CheckInfo *c = checkByTag(tag);
    Dataset &v = item();
    if (!c || !v.isEditing())
        return false;
    const QVariant now = v.value(c->intervalField);
    // Returns true only when a valid next date was written.
    if (intervalText(now) == intervalText(m_remembered.value(c->intervalField)))
        return false;
    m_remembered.insert(c->intervalField, now);
    const QDate next = nextDueDate(c->tag, dateOf(c->lastField), now, dateOf(QStringLiteral("Next_RevZk")));
    setNext(*c, next);
    return next.isValid();
}

int EquipmentCardRules::OverZkExit()
{
    Dataset &v = item();
    const QDate overzk = dateOf(QStringLiteral("Dat_overzk"));
    // Nothing happens without editing or without a valid Dat_overzk. Each check supplies its
    // interval and current next date, every date that seedFromVerificationTest returns is written,
    // and their count is returned.
    if (!v.isEditing() || !overzk.isValid())
        return 0;
    QVector<CheckDates> current;
    for (const CheckInfo &c : checks())
        current.push_back({c.tag, v.value(c.intervalField), dateOf(c.nextField)});
    const QVector<CheckDates> seeded = seedFromVerificationTest(overzk, current);
    for (const CheckDates &d : seeded)
        setNext(*checkByTag(d.tag), d.next);
    return int(seeded.size());
}

bool EquipmentCardRules::PriraDIntervalProhlidek()
{
    Dataset &v = item();
    if (!v.isEditing())
        return false;
    // The four classification values select default intervals. When none are found the intervals
    // stay as they are; otherwise the interval field of every check is overwritten.
    const Classification c{v.value(QStringLiteral("Druh")).toString(), v.value(QStringLiteral("Uchopeni")).toString(),
                           v.value(QStringLiteral("Prov_Skup_Zar")).toString(), v.value(QStringLiteral("Skupina")).toString()};
    const auto d = findDefaultIntervals(*m_dm.db(), c);
    if (!d)
        return false;
    for (const CheckInfo &ch : checks())
        v.setFieldValue(ch.intervalField, d->forField(ch.intervalField));
    return true;
}

bool EquipmentCardRules::ComboUchopeniExit()
{
    return PriraDIntervalProhlidek();
}

bool EquipmentCardRules::ComboSkupinyExit(int selectedPosition)
{
    Dataset &v = item();
    if (!v.isEditing())
        return false;
    // The operating group is filled from the selected position only while it is empty, so a group
    // already set stays.
    if (isEmptyValue(v.value(QStringLiteral("Prov_Skup_Zar")))) {
        const QString g = operatingGroupForPosition(selectedPosition);
        if (!g.isEmpty())
            v.setFieldValue(QStringLiteral("Prov_Skup_Zar"), g);
    }
    return PriraDIntervalProhlidek();
}

bool EquipmentCardRules::ComboPSkupinyExit()
{
    Dataset &v = item();
    if (!v.isEditing())
        return false;
    // The crane group follows the operating group whenever a mapping exists, replacing any earlier
    // value.
    const QString g = craneGroupForOperatingGroup(v.value(QStringLiteral("Prov_Skup_Zar")).toString());
    if (!g.isEmpty())
        v.setFieldValue(QStringLiteral("Skupina"), g);
    return PriraDIntervalProhlidek();
}

int EquipmentCardRules::storeItem()
{
    Dataset &v = item();
    // post() is bracketed by saving and restoring m_remembered, so the open card's comparisons
    // continue past it. The new Poradi goes to m_created, and edit() puts the row back into
    // editing for the card.
    if (v.state() == Dataset::State::Insert) {
        // the remembered values belong to the card, not to the stored row
        const QMap<QString, QVariant> keep = m_remembered;
        v.post();
        m_remembered = keep;
        m_created.stored(v.value(QStringLiteral("Poradi")).toInt());
        v.edit();
    }
    return v.value(QStringLiteral("Poradi")).toInt();
}

void EquipmentCardRules::confirm()
{
    Dataset &v = item();
    // Posting and then m_created.keep() make a new item permanent, and remember() takes the stored
    // values as the new baseline.
    if (v.isEditing())
        v.post();
    m_created.keep();
    m_recorded.clear();
    remember();
}

bool EquipmentCardRules::cancel()
{
    Dataset &v = item();
    if (v.isEditing())
        v.cancel();
    m_recorded.clear();
    // Returns false when the item existed before the card was opened. Only an item held by
    // m_created is discarded, and the refresh drops it from the dataset.
    if (!m_created.held())
        return false;
    // the item did not exist before this card: everything hanging on it is the card's
    m_created.discard(*m_dm.db());
    v.refresh();
    return true;
}

QString EquipmentCardRules::cancelQuestion() const
{
    const QString evid = item().value(QStringLiteral("Evid_C")).toString().trimmed();
    // The question names the item by its Evid_C when one is set.
    return m_created.cancelQuestion(*m_dm.db(), evid.isEmpty() ? QStringLiteral("zdvihací zařízení")
                                                               : QStringLiteral("zdvihací zařízení %1").arg(evid));
}

QDate EquipmentCardRules::validityOf(const QString &kind, const QDate &datum) const
{
    const QString f = intervalFieldOfKind(kind);
    // A kind without an interval field passes a null interval to validityDate.
    return validityDate(datum, f.isEmpty() ? QVariant() : item().value(f));
}

bool EquipmentCardRules::DBEdit32Exit()
{
    Dataset &r = m_dm.zz_revize;
    // Works on the current inspection row and enters editing only when needed. It sets Platnost
    // from Datum and the item's interval for the row's Typ, and returns false without a row or a
    // valid Datum.
    if (!r.isOpen() || (!r.isEditing() && r.recNo() < 0))
        return false;
    const QDate datum = r.value(QStringLiteral("Datum")).toDate();
    if (!datum.isValid())
        return false;
    if (!r.isEditing())
        r.edit();
    r.setFieldValue(QStringLiteral("Platnost"), validityOf(r.value(QStringLiteral("Typ")).toString(), datum));
    return true;
}

bool EquipmentCardRules::applyDefectConclusion()
{
    Dataset &r = m_dm.zz_revize;
    if (!r.isOpen() || (!r.isEditing() && r.recNo() < 0))
        return false;
    const QVariant zavady = r.value(QStringLiteral("Zavady"));
    // Without a Zavady value there are no defects to judge. The conclusion is computed from those
    // defects and the current Body1, Body2 and Zpusobile, and the three fields are written only
    // when it reports a change.
    if (zavady.isNull())
        return false;
    const Conclusion c = conclusionFromDefects(defects(*m_dm.db(), zavady.toInt()), r.value(QStringLiteral("Body1")),
                                               r.value(QStringLiteral("Body2")), r.value(QStringLiteral("Zpusobile")));
    if (!c.changed)
        return false;
    if (!r.isEditing())
        r.edit();
    r.setFieldValue(QStringLiteral("Body1"), c.body1);
    r.setFieldValue(QStringLiteral("Body2"), c.body2);
    r.setFieldValue(QStringLiteral("Zpusobile"), c.zpusobile);
    return true;
}

} // namespace tz::eq
