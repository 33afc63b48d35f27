#pragma once
// Windows-style INI files (sections in brackets, key=value lines) stored in
// Windows-1250; a file saved in UTF-8 by another editor is read as UTF-8 and
// written back so. Section and key names compare without regard to letter
// case; the order of sections, keys and comment lines is kept when the file
// is written.
#include "textencoding.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace tz {

class IniFile
{
public:
    explicit IniFile(const QString &path = {});

    // Settings files are read whole up to this size.
    static constexpr qint64 SizeLimit = 1024 * 1024;
    // Reads the file; a missing file gives an empty set of sections. A file
    // that is not a regular file (a pipe, a device) or is larger than
    // SizeLimit is not read: error() then says why in Czech.
    bool load();
    QString error() const { return m_error; }
    // Writes the file through a temporary file in the same folder; a file
    // that load() refused is never written over.
    bool save() const;
    QString path() const { return m_path; }
    // The encoding the file was read in (Windows-1250 for a new file); save() keeps it.
    TextEncoding encoding() const { return m_encoding; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    // "0" is false, any other integer is true; a missing or non-numeric value gives the default.
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    bool hasKey(const QString &section, const QString &key) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void eraseSection(const QString &section);
    QStringList keys(const QString &section) const;

private:
    struct Line { QString key; QString value; bool isEntry = false; };
    struct Section { QString name; QVector<Line> lines; };
    const Line *find(const QString &section, const QString &key) const;
    Section &sectionFor(const QString &name);

    QString m_path;
    QString m_error;
    TextEncoding m_encoding = TextEncoding::Cp1250;
    QVector<Line> m_preamble;
    QVector<Section> m_sections;
};

} // namespace tz
