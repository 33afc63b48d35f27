#include "allocationlock.h"

namespace tz::db {

AllocationLock::AllocationLock(Database &db, const QStringList &tables) : m_tx(db, true)
{
    if (db.backend() == Database::Backend::PostgreSQL)
        for (const QString &t : tables) {
            // table names come from the program's own fixed lists
            const TableInfo *ti = db.table(t);
            if (!ti)
                throw Error(QStringLiteral("Tabulka %1 neexistuje.").arg(t));
            db.exec(QStringLiteral("lock table %1 in share row exclusive mode").arg(ti->name));
        }
}

} // namespace tz::db
