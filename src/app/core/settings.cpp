/*
 * Reads the program's settings from the sections Set and Rovena of the settings file and writes
 * back the chosen register and the organisation flag.
 */
#include "settings.h"

namespace tz::app {

// The five register names in a fixed order; the first is the default when Set/skupina is missing.
const char *const kRegisterNames[5] = {"Vázací prostředky", "Zdvihací zařízení", "Osoby", "Ocelové konstrukce", "OPPP"};

QString defaultRegister()
{
    return QString::fromUtf8(kRegisterNames[0]);
}

AppSettings AppSettings::read(const tz::IniFile &ini)
{
    AppSettings s;
    s.partnerMode = ini.readBool(QStringLiteral("Set"), QStringLiteral("rovena"), false);
    s.revTech = ini.readString(QStringLiteral("Rovena"), QStringLiteral("RevTech"));
    s.revFirma = ini.readString(QStringLiteral("Rovena"), QStringLiteral("RevFirma"));
    s.editDefinitions = ini.readBool(QStringLiteral("Set"), QStringLiteral("opravapredloh"), false);
    // Trimmed and case-insensitive, so " CP1250 " switches on Windows-1250; anything else, a
    // missing key included, keeps UTF-8.
    s.textListWindows1250 = ini.readString(QStringLiteral("Set"), QStringLiteral("seznam_txt")).trimmed().compare(
                                QLatin1String("cp1250"), Qt::CaseInsensitive) == 0;
    s.registerName = ini.readString(QStringLiteral("Set"), QStringLiteral("skupina"), defaultRegister());
    return s;
}

bool AppSettings::writeRegister(const QString &iniPath, const QString &registerName)
{
    // The file is loaded before the key is written, so the save starts from its current contents;
    // the result is save()'s.
    tz::IniFile ini(iniPath);
    ini.load();
    ini.writeString(QStringLiteral("Set"), QStringLiteral("skupina"), registerName);
    return ini.save();
}

bool AppSettings::organisationPointed(const tz::IniFile &ini)
{
    return ini.readBool(QStringLiteral("Set"), QStringLiteral("organizace_upozorneni"), false);
}

bool AppSettings::writeOrganisationPointed(const QString &iniPath)
{
    tz::IniFile ini(iniPath);
    ini.load();
    // The flag is only ever set to true here; nothing in this code writes it back to false.
    ini.writeBool(QStringLiteral("Set"), QStringLiteral("organizace_upozorneni"), true);
    return ini.save();
}

} // namespace tz::app
