/*
 * Keeps the user's column choices for the list views and applies them again. saveLayout writes a
 * file for each known list: a version line, then one tab-separated line per column giving field,
 * title, width and a shown flag. loadLayout reads that file back and rejects the whole file if any
 * line is malformed. applyLayout then sets visibility, title and order on the dataset's fields.
 * currentLayout builds the layout to save from the view's shown order and widths, while the plan
 * lists keep their settings in an ini section through applyPlanSettings and writePlanSettings.
 */
#include "gridlayout.h"
#include "savefile.h"

#include "inifile.h"

#include <QDir>
#include <QFile>

using tz::db::Dataset;
using tz::db::Field;
using tz::db::FieldType;

namespace tz::app {

namespace {

// The first line of a layout file: what it is and its version.
const char *const kMagic = "TAVOZZ sloupce 1";

// Backslashes are doubled first, so the escapes added afterwards are not escaped a second time.
// Tabs and line breaks become backslash-t, -n and -r, so a title can never split a column line or
// the file's lines.
QString escape(QString s)
{
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return s;
}

// Reverses escape: a backslash takes the next character, and t, n and r turn back into tab, LF and
// CR. Any other character, including a second backslash, stands as itself. A lone backslash at the
// very end is kept.
QString unescape(const QString &s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += c == QLatin1Char('t') ? QChar(u'\t') : c == QLatin1Char('n') ? QChar(u'\n') : c == QLatin1Char('r') ? QChar(u'\r') : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Graphic and blob fields are never columns, so every layout function skips them.
bool shownKind(const Field &f)
{
    return f.type() != FieldType::Graphic && f.type() != FieldType::Blob;
}

} // namespace

// Matches a list name case-insensitively and builds "Z" plus its source plus ".dat"; for example,
// "zz_basic" gives "ZDS_ZZ_Basic.dat". Any other list gets an empty name, which saving and loading
// both treat as having no layout.
QString layoutFileName(const QString &datasetName)
{
    static const QList<std::pair<const char *, const char *>> sources = {
        {"Basic", "DS_basic"},       {"ZZ_Basic", "DS_ZZ_Basic"}, {"L_Basic", "DS_L_Basic"},
        {"L_Basic1", "DS_L_Basic1"}, {"OK_basic", "ds_ok_basic"}, {"OP_Basic", "ds_op_basic"}};
    for (const auto &[list, source] : sources)
        if (datasetName.compare(QLatin1String(list), Qt::CaseInsensitive) == 0)
            return QLatin1Char('Z') + QLatin1String(source) + QStringLiteral(".dat");
    return {};
}

bool saveLayout(const QString &dataDir, const QString &datasetName, const QVector<ColumnLayout> &columns, QString *error)
{
    const QString name = layoutFileName(datasetName);
    // A list without a layout file returns false and leaves error untouched.
    if (name.isEmpty())
        return false;
    QString text = QString::fromLatin1(kMagic) + QLatin1Char('\n');
    for (const ColumnLayout &c : columns)
        text += QStringLiteral("%1\t%2\t%3\t%4\n").arg(escape(c.field), escape(c.title)).arg(c.width).arg(c.visible ? 1 : 0);
    const QString target = QDir(dataDir).filePath(name);
    QString cause;
    if (!saveWholeFile(target, text.toUtf8(), &cause)) {
        if (error)
            *error = QStringLiteral("Nastavení sloupců nelze uložit do %1: %2").arg(target, cause);
        return false;
    }
    return true;
}

std::optional<QVector<ColumnLayout>> loadLayout(const QString &dataDir, const QString &datasetName, QString *error)
{
    const QString name = layoutFileName(datasetName);
    if (name.isEmpty())
        return std::nullopt;
    QFile f(QDir(dataDir).filePath(name));
    // A missing file is not an error: nullopt with error untouched means the default columns are
    // shown.
    if (!f.exists())
        return std::nullopt;
    auto damaged = [&](const QString &why) -> std::optional<QVector<ColumnLayout>> {
        if (error)
            *error = QStringLiteral("Nastavení sloupců %1 nelze přečíst (%2); seznam ukazuje výchozí sloupce. "
                                    "Smazáním souboru se výchozí sloupce obnoví.")
                         .arg(f.fileName(), why);
        return std::nullopt;
    };
    if (!f.open(QIODevice::ReadOnly))
        return damaged(f.errorString());
    // Blank lines, including the one after the final newline, are dropped. The line number in a
    // message therefore counts only non-blank lines, with the version line counted as 1.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Trimming lets a CR left by CR LF line ends pass; the shown flag is trimmed for the same
    // reason.
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(kMagic))
        return damaged(QStringLiteral("neznámý tvar souboru"));
    QVector<ColumnLayout> out;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        bool okWidth = false, okVisible = false;
        // A single bad line rejects the whole file rather than applying part of it. A bad line has
        // other than four parts, an unreadable width or flag, an empty field name or a negative
        // width.
        if (parts.size() != 4)
            return damaged(QStringLiteral("řádek %1").arg(i + 1));
        ColumnLayout c;
        c.field = unescape(parts[0]);
        c.title = unescape(parts[1]);
        c.width = parts[2].toInt(&okWidth);
        c.visible = parts[3].trimmed().toInt(&okVisible) != 0;
        if (!okWidth || !okVisible || c.field.isEmpty() || c.width < 0)
            return damaged(QStringLiteral("řádek %1").arg(i + 1));
        out << c;
    }
    return out;
}

// Layout columns take positions 0, 1, 2 and so on in file order. A column is skipped if the
// dataset lacks its field, its field was already placed or its kind is never shown. All other
// fields follow in dataset order with their visibility unchanged: a layout of B, A over fields A,
// B, C gives B=0, A=1, C=2.
void applyLayout(Dataset &list, const QVector<ColumnLayout> &columns)
{
    QSet<int> placed;
    int pos = 0;
    for (const ColumnLayout &c : columns) {
        Field *f = list.findField(c.field);
        if (!f || placed.contains(f->column()) || !shownKind(*f))
            continue;
        f->setVisible(c.visible);
        f->setLabel(c.title);
        f->setPosition(pos++);
        placed.insert(f->column());
    }
    for (int i = 0; i < list.fieldCount(); ++i) {
        Field *f = list.fieldAt(i);
        if (!placed.contains(f->column()))
            f->setPosition(pos++);
    }
}

// Resets the columns: every showable field becomes visible with an empty label, in dataset order.
void showAllColumns(Dataset &list)
{
    for (int i = 0; i < list.fieldCount(); ++i) {
        Field *f = list.fieldAt(i);
        f->setVisible(shownKind(*f));
        f->setLabel(QString());
        f->setPosition(i);
    }
}

// The view's shown names come first and are marked visible; every remaining field follows as
// hidden, so a saved layout names all fields. Names are compared in lower case, so a field is
// listed once. Widths are looked up by the lower-case name and are 0 when absent.
QVector<ColumnLayout> currentLayout(Dataset &list, const QStringList &order, const QHash<QString, int> &widths)
{
    QVector<ColumnLayout> out;
    QSet<QString> seen;
    auto add = [&](Field *f, bool visible) {
        const QString key = f->name().toLower();
        if (seen.contains(key) || !shownKind(*f))
            return;
        seen.insert(key);
        out.push_back({f->name(), f->label(), widths.value(key, 0), visible});
    };
    for (const QString &name : order)
        if (Field *f = list.findField(name))
            add(f, true);
    for (int i = 0; i < list.fieldCount(); ++i)
        add(list.fieldAt(i), false);
    return out;
}

bool hasPlanSettings(const QString &datasetName)
{
    for (const char *n : {"PlanRev", "PlanZZ", "PlanL", "PlanOK"})
        if (datasetName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reads from the section named after the dataset, using keys built from the lower-case field name.
// A missing V_ key keeps the field's visibility and a missing D_ key keeps its title. A missing or
// non-numeric I_ value keeps the current position.
void applyPlanSettings(Dataset &plan, const tz::IniFile &ini)
{
    if (!hasPlanSettings(plan.name()))
        return;
    const QString section = plan.name();
    auto readPosition = [&](Field *f) {
        const QString text = ini.readString(section, QStringLiteral("I_") + f->name().toLower()).trimmed();
        bool ok = false;
        const int p = text.toInt(&ok);
        return ok ? p : f->position();
    };
    QVector<Field *> fields;
    for (int i = 0; i < plan.fieldCount(); ++i)
        fields << plan.fieldAt(i);
    for (Field *f : std::as_const(fields)) {
        const QString name = f->name().toLower();
        f->setVisible(ini.readBool(section, QStringLiteral("V_") + name, f->isVisible()));
        if (ini.hasKey(section, QStringLiteral("D_") + name))
            f->setLabel(ini.readString(section, QStringLiteral("D_") + name));
        f->setPosition(readPosition(f));
    }
    // the second pass in the new order, so that one move does not undo another
    std::stable_sort(fields.begin(), fields.end(), [](Field *a, Field *b) { return a->position() < b->position(); });
    for (Field *f : std::as_const(fields))
        f->setPosition(readPosition(f));
}

// Writes, for each field, the three keys that applyPlanSettings reads: V_ for shown, D_ for the
// title and I_ for the position.
void writePlanSettings(tz::IniFile &ini, const QString &datasetName, const QVector<PlanField> &fields)
{
    for (const PlanField &p : fields) {
        ini.writeBool(datasetName, QStringLiteral("V_") + p.field, p.shown);
        ini.writeString(datasetName, QStringLiteral("D_") + p.field, p.title);
        ini.writeString(datasetName, QStringLiteral("I_") + p.field, p.position);
    }
}

} // namespace tz::app
