#pragma once
// A write transaction for taking "maximum plus one" numbers of the tables
// named: on PostgreSQL the tables are locked against other writers (readers
// go on) until the end of the transaction; SQLite's write transaction holds
// the whole file.
#include "db.h"

#include <QStringList>

namespace tz::db {

class AllocationLock
{
public:
    AllocationLock(Database &db, const QStringList &tables);
    void commit() { m_tx.commit(); }

private:
    Transaction m_tx;
};

} // namespace tz::db
