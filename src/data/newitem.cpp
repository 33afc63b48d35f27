/*
 * Describes and discards the new item a card has stored. A key of 0 means no item is held, and
 * every member checks for it first. cancelQuestion counts the dependent rows through rows() and
 * words them with describeRows. discard clears the key and then calls deleteItem.
 */
#include "newitem.h"

#include <QStringList>

namespace tz::db {

QString describeRows(Register reg, const ItemRows &r)
{
    QStringList lines;
    // Kinds with no rows are left out, so with nothing counted the result is an empty string.
    auto add = [&](const QString &what, int n) {
        if (n > 0)
            lines << QStringLiteral("– %1: %2").arg(what).arg(n);
    };
    // For the Persons register the inspection and part counts are worded as trainings and medical
    // checks, and as functions.
    const bool persons = reg == Register::Persons;
    add(persons ? QStringLiteral("školení a lékařské prohlídky") : QStringLiteral("záznamy o revizích (prohlídkách)"),
        r.inspections);
    add(QStringLiteral("položky kontrolních listů"), r.checklists);
    add(QStringLiteral("závady"), r.defects);
    add(QStringLiteral("přílohy"), r.attachments);
    add(persons ? QStringLiteral("funkce") : QStringLiteral("části jisticího systému"), r.parts);
    return lines.join(QLatin1Char('\n'));
}

ItemRows NewItem::rows(Database &db) const
{
    return m_key == 0 ? ItemRows() : itemRows(db, m_reg, m_key);
}

QString NewItem::cancelQuestion(Database &db, const QString &what) const
{
    if (m_key == 0)
        return {};
    const ItemRows r = rows(db);
    // Only recorded inspections trigger the question; checklist items, defects or attachments
    // alone are discarded without asking.
    if (r.inspections == 0)
        return {};
    return QStringLiteral("Na nové kartě jsou již zapsány revize. Zrušením karty se odstraní %1 "
                          "a s ním vše, co bylo na této kartě zapsáno:\n%2\n\n"
                          "Opravdu kartu zrušit a tyto záznamy odstranit?")
        .arg(what, describeRows(m_reg, r));
}

bool NewItem::discard(Database &db)
{
    if (m_key == 0)
        return false;
    const int key = m_key;
    // The key is cleared before the delete, so even after a failed delete the card holds nothing
    // and a second call returns false.
    m_key = 0;
    return deleteItem(db, m_reg, key);
}

} // namespace tz::db
