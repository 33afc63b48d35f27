#pragma once
// A new item that its card had to store before the rows referring to it could
// be written (an inspection with its checklist and defects, attachments, the
// parts of a securing system). Every row hanging on such an item was made by
// that card, so "Zrušit" removes exactly them; "OK" keeps the item. A card
// with recorded inspections asks first, naming what would be discarded; No
// returns to the card. One rule for every register:
//
//   tz::db::NewItem created(tz::db::Register::Equipment);
//   created.stored(poradi);                              // the card stored its new row
//   ...
//   const QString q = created.cancelQuestion(db, QStringLiteral("zdvihací zařízení"));
//   if (!q.isEmpty() && !ask(this, q))
//       return;                                          // back to the card
//   created.discard(db);                                 // item and its rows, one transaction
#include "deletion.h"

#include <QString>

namespace tz::db {

class NewItem
{
public:
    explicit NewItem(Register reg) : m_reg(reg) {}

    Register reg() const { return m_reg; }
    // The card stored its new item under `key` (later calls keep the first key).
    void stored(int key)
    {
        if (m_key == 0)
            m_key = key;
    }
    int key() const { return m_key; }
    bool held() const { return m_key != 0; }
    // "OK": the item stays for good.
    void keep() { m_key = 0; }

    // What discarding would remove besides the item itself.
    ItemRows rows(Database &db) const;
    // The question "Zrušit" asks before discarding, naming the item (`what`,
    // e.g. "vázací prostředek R-007") and every kind of row that goes with it;
    // empty when no inspection was recorded (then nothing is asked).
    QString cancelQuestion(Database &db, const QString &what) const;
    // Removes the item with every row hanging on it in one transaction;
    // true when it was removed. The card holds no new item afterwards.
    bool discard(Database &db);

private:
    Register m_reg;
    int m_key = 0;
};

// The list of what goes with an item, one line per kind of row ("revize: 2").
QString describeRows(Register reg, const ItemRows &rows);

} // namespace tz::db
