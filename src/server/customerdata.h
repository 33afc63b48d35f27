#pragma once
// What a customer's account sees of its company: the items of every register
// with their due dates and states, one item with its inspections.
#include "db.h"
#include "planning.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tz::web {

} // namespace tz::web
