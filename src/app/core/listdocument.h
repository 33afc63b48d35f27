#pragma once
// The list shown on a page of the main window, as a spreadsheet list document.
#include "dataset.h"
#include "datamodule.h"
#include "listexport.h"

#include <QDate>
#include <QStringList>

namespace tz::app {

// The document of a list: its title by register and page, the user
// organisation's name and logo, the titles of the given fields (grid order; empty:
// the visible fields in their positions) and every row that passes the filter,
// with texts as texts and numbers and dates typed.
// The heading of a planning list's papers: the company worked on ("Všechny
// firmy" for all) and the plan day, "Firma – plánováno ke dni 31.1.2027",
// and the number of items withdrawn from service that the list left out.
QString planningHeading(const tz::db::TDM &dm, const QDate &planDay, int withdrawn = 0);

// A planning list's document also names the company and the plan day (the
// list's _Datum) under its title, and carries the state column.
tz::ListDocument listDocument(tz::db::TDM &dm, tz::db::Dataset &list, const QString &registerName, bool planning,
                              const QStringList &fields = {}, int withdrawn = 0);

} // namespace tz::app
