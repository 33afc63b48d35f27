#pragma once
// "Export", "Import" and "Import vázacích prostředků z programu TAVO" of the
// menu "Soubor": the file chosen in the program folder, the questions of the
// import, and the messages at the end.
#include "datamodule.h"
#include "mainstate.h"

#include <QString>
#include <functional>

class QWidget;

namespace tz::app {

// The file dialog of the commands (save for export); tests replace it. An
// empty path means cancelled.
std::function<QString(QWidget *parent, bool save, const QString &proposed)> &exchangeFileChooser();

// Writes the shown list of the evidence page into an exchange file.
void exportShownList(QWidget *parent, MainState &state, const QString &programFolder);
// Reads an exchange file (or, with `sibling`, the sibling program's file);
// true when something was stored, so that the lists are read again.
bool importExchangeFile(QWidget *parent, tz::db::TDM &dm, const QString &programFolder, bool sibling);

} // namespace tz::app
