#pragma once
// "Hromadné revize" of the main window's planning page.
#include "datamodule.h"

class QWidget;

namespace tz::acc {

// Loads the accessories of the due list (the data module's PlanRev as the
// main window shows it) into the mass inspection window and shows it modally.
// True when results were recorded, so that the lists are read again.
bool runMassInspection(QWidget *parent, tz::db::TDM &dm);

} // namespace tz::acc
