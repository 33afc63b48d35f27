#pragma once
// The program's settings in tavozz.ini.
#include "inifile.h"

#include <QString>

namespace tz::app {

extern const char *const kRegisterNames[5];
QString defaultRegister();

struct AppSettings
{
    QString registerName;   // Set/skupina
    bool partnerMode = false; // Set/rovena
    QString revTech;        // Rovena/RevTech
    QString revFirma;       // Rovena/RevFirma
    bool editDefinitions = false;   // Set/opravapredloh: previews offer "Oprava předlohy..."
    bool textListWindows1250 = false; // Set/seznam_txt=cp1250: Tavo.txt in the old code page, else UTF-8

    static AppSettings read(const tz::IniFile &ini);
    // Writes the register shown last.
    static bool writeRegister(const QString &iniPath, const QString &registerName);
    // Whether a new installation has pointed the user to "Údaje o organizaci"
    // already (Set/organizace_upozorneni), and writing that it has.
    static bool organisationPointed(const tz::IniFile &ini);
    static bool writeOrganisationPointed(const QString &iniPath);
};

} // namespace tz::app
