/*
 * Keeps a settings file as ordered lines, so it can be rewritten without losing its comments or
 * order. load splits the text into a preamble and named sections, each holding entry and non-entry
 * lines. Reads go through find and writes through sectionFor, both matching names caselessly. save
 * writes the lines back in order, in the encoding load detected, and refuses after a load that set
 * an error.
 */
#include "inifile.h"
#include "savefile.h"
#include "codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tz {

IniFile::IniFile(const QString &path) : m_path(path) {}

bool IniFile::load()
{
    // State is reset first, so nothing from an earlier load survives; a missing file then returns
    // false with no error set, so save can still create it.
    m_preamble.clear();
    m_sections.clear();
    m_encoding = TextEncoding::Cp1250;
    m_error.clear();
    // a settings file is small: a pipe, a device or a file beyond the limit
    // is not read (nor written over, so that nothing of it is lost)
    if (!QFileInfo::exists(m_path))
        return false;
    QByteArray bytes;
    QString cause;
    if (!readWholeFile(m_path, SizeLimit, &bytes, &cause)) {
        m_error = QStringLiteral("Soubor nastavení %1 nelze přečíst: %2.").arg(QDir::toNativeSeparators(m_path), cause);
        return false;
    }
    const QString text = decodeText(bytes, &m_encoding);
    Section *cur = nullptr;
    // Splitting on LF and chopping a trailing CR reads both CRLF and LF files; lines before the
    // first section go to the preamble.
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString t = raw.trimmed();
        Line line;
        // The brackets are tested on the trimmed line and the name is trimmed again, so '[ Main ]'
        // is stored, and later saved, as 'Main'.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            m_sections.push_back({t.mid(1, t.size() - 2).trimmed(), {}});
            cur = &m_sections.back();
            continue;
        }
        // The '=' must not be the first character, and a line starting with ';' stays a comment
        // even when it holds '='; only the key is trimmed, and the value keeps its spaces.
        const int eq = raw.indexOf(QLatin1Char('='));
        if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1);
            line.isEntry = true;
        } else {
            line.value = raw;
        }
        (cur ? cur->lines : m_preamble).push_back(line);
    }
    // a trailing line break leaves one empty comment line behind
    auto &last = m_sections.isEmpty() ? m_preamble : m_sections.back().lines;
    if (!last.isEmpty() && !last.back().isEntry && last.back().value.isEmpty())
        last.pop_back();
    return true;
}

bool IniFile::save() const
{
    if (!m_error.isEmpty())
        return false;
    QString out;
    auto put = [&out](const QVector<Line> &lines) {
        for (const Line &l : lines)
            out += (l.isEntry ? l.key + QLatin1Char('=') + l.value : l.value) + QLatin1String("\r\n");
    };
    put(m_preamble);
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        put(s.lines);
    }
    return saveWholeFile(m_path, encodeText(out, m_encoding));
}

// Sections with the same name are searched in file order, so the first matching key of the first
// such section wins; sectionFor and writeString choose that same first section.
const IniFile::Line *IniFile::find(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Line &l : s.lines)
            if (l.isEntry && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return &l;
    }
    return nullptr;
}

IniFile::Section &IniFile::sectionFor(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    m_sections.push_back({name, {}});
    return m_sections.back();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = find(section, key);
    return l ? l->value : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const Line *l = find(section, key);
    if (!l)
        return def;
    bool ok = false;
    // The value is trimmed before conversion, so ' 12 ' reads 12, while '12a' gives the default.
    const int v = l->value.trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const Line *l = find(section, key);
    if (!l)
        return def;
    bool ok = false;
    const int v = l->value.trimmed().toInt(&ok);
    return ok ? v != 0 : def;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionFor(section);
    for (Line &l : s.lines)
        if (l.isEntry && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            return;
        }
    Line l;
    l.key = key;
    l.value = value;
    l.isEntry = true;
    // A new key goes to the end of its section, after any comment lines already there.
    s.lines.push_back(l);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString &section)
{
    for (int i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0)
            m_sections.removeAt(i--);
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (const Line &l : s.lines)
                if (l.isEntry)
                    out << l.key;
    return out;
}

} // namespace tz
