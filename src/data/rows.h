#pragma once
// Small helpers of the rules that read and write rows with bound values.
#include "dataset.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace tz::db {

// Runs a query and hands every row to f; the query is closed afterwards.
template <class F>
void forEachRow(Database &db, const QString &sql, const Params &params, F f)
{
    Dataset ds(&db);
    ds.setSql(sql);
    for (const QString &n : params.names())
        ds.setParam(n, params.value(n));
    ds.open();
    for (ds.first(); !ds.eof(); ds.next())
        f(ds);
    ds.close();
}

// A text to store: NULL for an empty one.
inline QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A date to store: NULL for none.
inline QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace tz::db
