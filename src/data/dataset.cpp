/*
 * Holds a query's result in memory behind a cursor, reading it either straight from SQLite through
 * its own prepared statement or from a server query, where rows come from the libpq result when
 * the driver exposes it and otherwise value by value. Rows are kept as packed byte strings until a
 * value is first asked for, and m_view maps the visible order (filtered, sorted) to indices of the
 * row store. open reads the first 64 rows and readOn reads the rest in short slices while the
 * program is idle; the Database's pending-read list lets another statement finish or drop an
 * unfinished read first. Edits go to a buffer that post writes as an insert or an update keyed by
 * the table's keys, checking the stored row for changes by another workstation, and setMaster
 * links a detail set that reopens when the master's linking values change.
 */
#include "dataset.h"

#include <QCollator>
#include <QLocale>
#include "fieldcaptions.h"
#include "dates.h"
#include "sqltranslate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <QSqlError>
#include <QSqlResult>

#include <libpq-fe.h>
#include <QSqlField>
#include <QSqlRecord>

namespace tz::db {

// --- RowView ----------------------------------------------------------------

QVariant RowView::value(const QString &field) const
{
    // Names are matched case-insensitively through findField; a name the dataset lacks gives an
    // invalid QVariant rather than an error.
    const Field *f = m_ds.findField(field);
    if (!f)
        return {};
    // A calculated field is evaluated on the row this view wraps, not on the dataset's current
    // row, so the same calculation serves the edit buffer, the filter and any stored row.
    if (f->isCalculated())
        return m_ds.calcValue(f->column(), m_row);
    return m_row.value(f->column());
}

QString RowView::text(const QString &field) const
{
    // Uses the non-display form of textOf: booleans as "True"/"False", numbers with a decimal
    // point, images and blobs as empty text.
    const Field *f = m_ds.findField(field);
    return f ? Field::textOf(value(field), f->type(), false) : QString();
}

// --- Field ------------------------------------------------------------------

void Field::setPosition(int p)
{
    m_position = p;
}

QVariant Field::value() const
{
    // Without a dataset, or with no current row outside editing, there is no value at all.
    if (!m_ds || (m_ds->m_cur < 0 && !m_ds->isEditing()))
        return {};
    // While editing, a calculated field sees the edit buffer, so it follows unsaved changes;
    // otherwise the visible position m_cur is mapped through m_view to the stored row.
    if (m_calc)
        return m_ds->calcValue(m_column, m_ds->isEditing() ? m_ds->m_buffer : m_ds->rowAt(m_ds->m_view[size_t(m_ds->m_cur)]));
    if (m_ds->isEditing())
        return m_ds->m_buffer.value(m_column);
    return m_ds->storeValue(m_ds->m_view[size_t(m_ds->m_cur)], m_column);
}

bool Field::isNull() const
{
    // A null value and an empty string both count as null, so a blank text field reads as empty.
    const QVariant v = value();
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

static QString floatText(double d, bool comma)
{
    // Six fixed decimals, then trailing zeros and a bare point are chopped only while a point
    // remains: 2.5 gives "2.500000" then "2.5", 10.0 gives "10.000000" then "10." then "10", and
    // the zeros of "10" stay because the point is gone.
    QString s = QString::number(d, 'f', 6);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // The display form uses a decimal comma, so 2.5 shows as "2,5".
    if (comma)
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString Field::textOf(const QVariant &v, FieldType t, bool display)
{
    // The value's own type is tried first (date, bool, double, bytes); only then does the field
    // type decide how a string is shown.
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return formatDate(v.toDate());
    case QMetaType::Bool:
        return display ? (v.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne"))
                       : (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case QMetaType::Double: return floatText(v.toDouble(), display);
    case QMetaType::QByteArray:
        // Image and blob fields never show their bytes: the display form gives a placeholder word
        // and the plain form gives empty text.
        if (t == FieldType::Graphic)
            return display ? QStringLiteral("(Obrázek)") : QString();
        if (t == FieldType::Blob)
            return display ? QStringLiteral("(Data)") : QString();
        return QString::fromUtf8(v.toByteArray());
    default: break;
    }
    if (t == FieldType::Date) {
        // A date kept as text is reformatted only when parseDate accepts it; unreadable text falls
        // through and is returned as stored.
        const QDate d = parseDate(v.toString());
        if (d.isValid())
            return formatDate(d);
    }
    // In lists a memo shows only its first line, trimmed and followed by an ellipsis, so
    // multi-line notes keep a row one line high.
    if (display && t == FieldType::Memo) {
        const QString s = v.toString();
        const int nl = s.indexOf(QLatin1Char('\n'));
        return nl < 0 ? s : s.left(nl).trimmed() + QStringLiteral(" …");
    }
    return v.toString();
}

QString Field::asString() const
{
    return textOf(value(), m_type, false);
}

QString Field::displayText() const
{
    const QVariant v = value();
    // Value names win over the formatted value; when the field has a names key, the key field's
    // current value of the same dataset selects among codes.
    if (!m_names.isEmpty()) {
        const QString n = nameOf(v, m_namesKey.isEmpty() || !m_ds ? QVariant() : m_ds->value(m_namesKey));
        if (!n.isEmpty())
            return n;
    }
    return textOf(v, m_type, true);
}

void Field::setValueNames(const QHash<QString, QString> &names, const QString &keyField)
{
    // Codes are stored trimmed and upper-cased so that nameOf finds them regardless of case and
    // padding.
    m_names.clear();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        m_names.insert(it.key().trimmed().toUpper(), it.value());
    // With a key field the lookup becomes "key|code": key "A" and stored code 3 look up "A|3".
    m_namesKey = keyField;
}

QString Field::nameOf(const QVariant &stored, const QVariant &key) const
{
    if (m_names.isEmpty() || stored.isNull() || !stored.isValid())
        return {};
    // The code is the plain text of the stored value, so a Double 2.0 becomes "2" through
    // floatText and matches a name registered under "2".
    QString code = textOf(stored, m_type, false).trimmed();
    if (!m_namesKey.isEmpty())
        code = key.toString().trimmed() + QLatin1Char('|') + code;
    return m_names.value(code.toUpper());
}

int Field::asInteger() const
{
    const QVariant v = value();
    // Text may use a decimal comma and is rounded: "2,6" gives 2.6 and then 3; text that is no
    // number gives 0.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? int(qRound64(d)) : 0;
    }
    if (v.typeId() == QMetaType::Double)
        return int(qRound64(v.toDouble()));
    return v.toInt();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return v.toDouble();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // QDate and QDateTime values are used directly; anything else is read as text by parseDate.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return parseDate(v.toString());
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        // Only "true", "1" and "ano" in any case are true for text; any other text is false.
        const QString s = v.toString().toLower();
        return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("ano");
    }
    return v.toBool();
}

QString Field::label() const
{
    // A label set on the field wins; otherwise the caption comes from the shared caption table by
    // the field's name.
    return m_label.isEmpty() ? fieldCaption(m_name) : m_label;
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    // Text is handed over as UTF-8 bytes.
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

QVariant Field::convert(const QVariant &v, const QString &caption) const
{
    // Turns a value from a form or from program code into the field's stored type, throwing Error
    // with a message that names the field by the given caption or else its label.
    const QString name = caption.isEmpty() ? label() : caption;
    if (!v.isValid() || v.isNull())
        return {};
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString().trimmed() : QString();
    // Blank or all-space text becomes null for every type but memo; a memo becomes null only when
    // empty, so a memo of spaces is kept as typed.
    if (isText && text.isEmpty() && m_type != FieldType::Memo)
        return {};
    switch (m_type) {
    case FieldType::Date: {
        // An invalid QDate becomes null, a date-time keeps its date part, and text that parseDate
        // rejects throws the date message.
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        const QDate d = parseDate(v.toString());
        if (!d.isValid())
            throw Error(QStringLiteral("\"%1\" není platné datum (pole %2). Zadejte datum ve tvaru den.měsíc.rok.")
                            .arg(v.toString(), name));
        return d;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = true;
        qlonglong n = 0;
        if (isText) {
            // Text must be a plain whole number for toLongLong, so "2,5" and "2.0" both throw.
            n = text.toLongLong(&ok);
        } else if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            // A double passes only when whole: 2.0 becomes 2, 2.5 throws.
            ok = d == std::floor(d);
            n = qlonglong(d);
        } else {
            n = v.toLongLong(&ok);
        }
        if (!ok)
            throw Error(QStringLiteral("\"%1\" není celé číslo (pole %2).").arg(v.toString(), name));
        // SmallInt takes -32768..32767, Integer and AutoInc the int range; 40000 into a SmallInt
        // throws the range message.
        const qlonglong lo = m_type == FieldType::SmallInt ? -32768 : INT_MIN;
        const qlonglong hi = m_type == FieldType::SmallInt ? 32767 : INT_MAX;
        if (n < lo || n > hi)
            throw Error(QStringLiteral("Hodnota %1 je mimo povolený rozsah %2 až %3 (pole %4).").arg(n).arg(lo).arg(hi).arg(name));
        return int(n);
    }
    case FieldType::Float: {
        bool ok = true;
        double d = 0;
        if (isText)
            d = QString(text).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        else
            d = v.toDouble(&ok);
        // Infinity and NaN are rejected as well as unreadable text.
        if (!ok || !std::isfinite(d))
            throw Error(QStringLiteral("\"%1\" není číslo (pole %2).").arg(v.toString(), name));
        return d;
    }
    case FieldType::Boolean:
        // Boolean text never throws: "1", "true" and "ano" in any case are true, anything else
        // false.
        if (isText) {
            const QString l = text.toLower();
            return l == QLatin1String("1") || l == QLatin1String("true") || l == QLatin1String("ano");
        }
        return v.toBool();
    case FieldType::Graphic:
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::String:
        // A date going into a text field is stored in the program's date format, and a double in
        // plain form with a point, such as 2.50 as "2.5".
        if (v.typeId() == QMetaType::QDate)
            return formatDate(v.toDate());
        if (v.typeId() == QMetaType::Double)
            return floatText(v.toDouble(), false);
        return v.toString();
    case FieldType::Memo:
        return v.toString().isEmpty() ? QVariant() : QVariant(v.toString());
    case FieldType::Unknown:
        break;
    }
    // An unknown field type keeps the value unchanged.
    return v;
}

void Field::setValue(const QVariant &v)
{
    // A field with no dataset ignores the write.
    if (!m_ds)
        return;
    if (m_calc)
        throw Error(QStringLiteral("Pole %1 je počítané a nelze jej měnit.").arg(label()));
    if (!m_ds->isEditing())
        throw Error(QStringLiteral("Záznam není v režimu úprav (pole %1).").arg(label()));
    // convert runs before the buffer is touched, so a rejected value leaves the buffer as it was;
    // rowChanged lets views redraw the current row.
    m_ds->m_buffer[m_column] = convert(v);
    Q_EMIT m_ds->rowChanged(m_ds->m_cur);
}

// --- Dataset ----------------------------------------------------------------

Dataset::Dataset(Database *db, const QString &name, QObject *parent) : QObject(parent), m_db(db), m_name(name)
{
    setObjectName(name);
}

Dataset::~Dataset()
{
    // Drops the three master connections and finalizes any open SQLite statement, which also takes
    // the set off the database's pending reads.
    setMaster(nullptr);
    dropStatement();
}

void Dataset::setSql(const QString &sql)
{
    // An open set is closed first, so the new statement takes effect at the next open; parameters
    // already set are kept.
    if (isOpen())
        close();
    m_sql = sql;
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    m_params.set(name, value);
}

void Dataset::throwIfInactive() const
{
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("Datová sada %1 není otevřena.").arg(m_name));
}

void Dataset::readMasterParams()
{
    // Without an open master the parameters keep the values given by setParam.
    if (!m_master || !m_master->isOpen())
        return;
    // Every parameter of the statement that names a master field takes that field's current value;
    // the others keep their own.
    const TranslatedSql tr = translateSql(m_sql, *m_db);
    for (const QString &p : tr.params) {
        const Field *f = m_master->findField(p);
        if (f)
            m_params.set(p, f->value());
    }
}

void Dataset::open()
{
    // Opening an open set changes nothing; refresh or close and open to re-read.
    if (isOpen())
        return;
    if (!m_db || !m_db->isOpen())
        throw Error(QStringLiteral("Databáze není otevřena."));
    readMasterParams();
    const TranslatedSql tr = translateSql(m_sql, *m_db);
    // A parameter without a value is reported before the engine is touched.
    for (const QString &p : tr.params)
        if (!m_params.contains(p))
            throw Error(QStringLiteral("%1: parametr :%2 nemá hodnotu.").arg(m_name.isEmpty() ? QStringLiteral("Dotaz") : m_name, p));
    // the statement sees the data as stored now: lists still being read are finished first
    m_db->beforeStatement();
    // With a SQLite handle the set steps its own statement; on a server the QSqlQuery binds by
    // position in the order translateSql lists the parameters.
    if (sqlite3 *h = m_db->sqliteHandle()) {
        executeSqlite(h, tr);
    } else {
        // the whole result at once on a server (see Database::rowQuery)
        const Database::Wait wait(*m_db);
        auto q = std::make_unique<QSqlQuery>(m_db->rowQuery());
        if (!q->prepare(tr.text))
            m_db->failed(QStringLiteral("Chybný příkaz SQL"), q->lastError());
        for (int i = 0; i < tr.params.size(); ++i)
            q->bindValue(i, m_db->bindValue(m_params.value(tr.params[i])));
        if (!q->exec())
            m_db->failed(QStringLiteral("Dotaz se nepodařilo otevřít"), q->lastError());
        if (!q->isSelect())
            throw Error(QStringLiteral("Příkaz nevrací žádná data; použijte provedení příkazu."));
        // Column metadata is built into fields before takeServerResult, which needs the SQL column
        // count and field types to set up packing.
        const QSqlRecord rec = q->record();
        QVector<ColumnMeta> columns;
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField sf = rec.field(i);
            columns.push_back({sf.name(), sf.tableName(), sf.metaType().id()});
        }
        buildFields(columns);
        m_query = std::move(q);
        takeServerResult();
    }
    // The stamp of this program's own changes at read time; post and rereadCurrent give it to
    // ownChangeExplains to tell a value this program renamed since from a change by another
    // station.
    m_readStamp = m_db->ownChangeStamp();
    m_allFetched = false;
    // Registered as an unfinished read so that another statement can have this one finished or
    // dropped through finishRead.
    m_db->addPendingRead(this);
    m_rows.clear();
    m_packed.clear();
    m_view.clear();
    m_state = State::Browse;
    // read the first rows so that the first record is at hand
    fetchMore(64);
    m_cur = m_view.empty() ? -1 : 0;
    m_eof = m_bof = m_view.empty();
    bool rebuilt = false;
    // The filter is compiled against the new fields, since column numbers can differ after
    // reopening; a filter that no longer compiles is dropped quietly while its text and the
    // filtered flag stay.
    if (m_filtered && !m_filterText.isEmpty()) {
        try {
            m_filter = Filter::compile(m_filterText, [this](const QString &n) {
                const Field *f = findField(n);
                return f ? f->column() : -1;
            }, [this](int c) { return m_fields[size_t(c)]->type(); });
            rebuildView();
            rebuilt = true;
        } catch (const Error &) {
            m_filter = Filter();
        }
    }
    // a chosen order holds over reopening
    if (!rebuilt && !m_sortFields.isEmpty())
        rebuildView();
    // Rebuilding may reorder or remove rows, so the cursor goes back to the first row.
    if (!m_sortFields.isEmpty() || rebuilt) {
        m_cur = m_view.empty() ? -1 : 0;
        m_eof = m_bof = m_view.empty();
    }
    Q_EMIT opened();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    // afterOpen runs before scrolled, so detail sets linked to this one reopen after its changes.
    if (afterOpen)
        afterOpen(*this);
    Q_EMIT scrolled();
    // the rest of the rows is read while the program is idle, so that the
    // statement ends soon whatever the user does
    if (!m_allFetched && !m_readOnQueued && QCoreApplication::instance()) {
        m_readOnQueued = true;
        QTimer::singleShot(0, this, &Dataset::readOn);
    }
}

void Dataset::readOn()
{
    // Reads the remaining rows in slices, queueing the next slice until the end, so a long list
    // fills while the window stays answering.
    m_readOnQueued = false;
    if (m_allFetched)
        return;
    const int before = int(m_view.size());
    QElapsedTimer t;
    t.start();
    // slices short enough to keep the window answering
    QString failure;
    try {
        for (int n = 0; !m_allFetched; ++n) {
            if (!fetchOne())
                break;
            // The clock is looked at only after every 256 rows (n of 255, 511 and so on), and the
            // slice ends once 15 ms have passed.
            if ((n & 255) == 255 && t.elapsed() >= 15)
                break;
        }
    } catch (const Error &e) {
        failure = e.userText();
    }
    // Views learn the range of visible rows added in this slice.
    if (int(m_view.size()) > before)
        Q_EMIT rowsFetched(before, int(m_view.size()) - 1);
    // A read error is reported through readFailed and onReadFailed, or as a warning when no
    // handler is set, with the count of rows shown; no further slice is queued.
    if (!failure.isEmpty()) {
        // read while idle, nobody's call to throw to: the list says it is incomplete
        const QString text = QStringLiteral("Seznam není úplný, zobrazuje jen prvních %1 řádků.\n\n%2").arg(m_view.size()).arg(failure);
        Q_EMIT readFailed(text);
        if (onReadFailed)
            onReadFailed(text);
        else
            qWarning("%s", qPrintable(text));
        return;
    }
    if (!m_allFetched) {
        m_readOnQueued = true;
        QTimer::singleShot(0, this, &Dataset::readOn);
    }
}

void Dataset::finishRead(bool keep)
{
    // Called while fetchOne is stepping, it does nothing, so a statement is never finalized in the
    // middle of a row.
    if (m_inFetch)
        return; // a row being read: the reading goes on
    // keep reads the rest of the rows so the list stays whole; otherwise the statement is dropped
    // and the list keeps only the rows read so far.
    if (keep)
        fetchAll();
    else
        dropStatement();
}

void Dataset::dropStatement()
{
    // Only a set with a statement or query is taken off the pending reads, so a second call or a
    // call on a closed set has no effect there.
    const bool registered = m_stmt || m_query;
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_stmtRow = false;
    // The libpq result belongs to the QSqlQuery reset on the next line and is not freed here.
    m_pgResult = nullptr; // owned by the query
    m_query.reset();
    // Marks the end of the rows, so fetchOne returns false from now on.
    m_allFetched = true;
    if (registered && m_db)
        m_db->removePendingRead(this);
}

namespace {

// The type the engine's Qt driver gives a column: its declared type, else the
// type of the value in the first row.
int driverMetaType(sqlite3_stmt *st, int c, bool hasRow)
{
    // The declared type is matched whole in lower case, so "varchar(20)" or "text" give a string,
    // while "numeric(10,2)" gives a double by its prefix.
    const char *decl = sqlite3_column_decltype(st, c);
    if (decl && *decl) {
        const QByteArray t = QByteArray(decl).toLower();
        if (t == "integer" || t == "int")
            return QMetaType::Int;
        if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
            return QMetaType::Double;
        if (t == "blob")
            return QMetaType::QByteArray;
        if (t == "boolean" || t == "bool")
            return QMetaType::Bool;
        return QMetaType::QString;
    }
    // A column with no declared type, such as an expression, takes the storage class of its first
    // row, or unknown when there is no row.
    switch (hasRow ? sqlite3_column_type(st, c) : -1) {
    case SQLITE_INTEGER: return QMetaType::Int;
    case SQLITE_FLOAT: return QMetaType::Double;
    case SQLITE_BLOB: return QMetaType::QByteArray;
    case SQLITE_TEXT: return QMetaType::QString;
    default: return QMetaType::UnknownType;
    }
}

void bindSqlite(sqlite3_stmt *st, int i, const QVariant &v)
{
    // Null or invalid values bind SQL NULL; parameter indices are 1-based, which is why
    // executeSqlite passes i + 1.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the bytes, since the local QByteArray ends with
        // this block.
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Every integer kind, bool included, binds as a 64-bit integer, so true is stored as 1.
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Unsigned 64-bit values are cast to signed, so values above the signed range wrap.
        sqlite3_bind_int64(st, i, qint64(v.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    default: {
        // Any other type binds as the UTF-8 text of QVariant::toString, so a QDate binds as its
        // ISO text.
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

inline int digits(const unsigned char *p, int n)
{
    // Reads n ASCII digits as a number, or -1 on any other byte: "12" gives 12, "1a" gives -1.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The value of a column of the current row in the field's type, the same as
// the Qt driver's value converted by Database::fromEngine, read straight from
// the engine.
QVariant textValue(const unsigned char *p, int n, FieldType t)
{
    // A date read as "yyyy-mm-dd" is built directly; anything after the tenth character, such as a
    // time, is ignored.
    if (t == FieldType::Date) {
        if (n >= 10 && p[4] == '-' && p[7] == '-') {
            const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
            if (y >= 0 && m >= 0 && d >= 0) {
                const QDate date(y, m, d);
                // Digits that form no calendar date, such as month 13, give null rather than an
                // error.
                return date.isValid() ? QVariant(date) : QVariant();
            }
        }
        // Empty text in a date column is null; other date text goes through fromEngine below.
        if (n == 0)
            return {};
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(p), n);
    // Text columns keep the text unchanged; other types are converted by Database::fromEngine.
    if (t == FieldType::String || t == FieldType::Memo || t == FieldType::Unknown)
        return s;
    return Database::fromEngine(s, t);
}

QVariant integerValue(qint64 v, FieldType t)
{
    // An engine integer becomes an int for integer fields, true for any non-zero Boolean, a double
    // for Float, and stays 64-bit when the type is unknown.
    switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: return int(v);
    case FieldType::Boolean: return v != 0;
    case FieldType::Float: return double(v);
    case FieldType::Unknown: return v;
    default: return Database::fromEngine(QVariant(v), t);
    }
}

QVariant floatValue(double v, FieldType t)
{
    // A double stays a double for Float or unknown fields; other field types are converted by
    // fromEngine.
    if (t == FieldType::Float || t == FieldType::Unknown)
        return v;
    return Database::fromEngine(QVariant(v), t);
}

// The packed piece of a row: per column a tag, then the number (8 bytes) or
// the length (4 bytes) and the bytes of a text or blob.
enum PackTag : char { PackNull = 'N', PackInteger = 'I', PackFloat = 'F', PackText = 'T', PackBlob = 'B' };

inline void packBytes(std::string &out, char tag, const void *p, int n)
{
    // The length is written as 4 bytes in host byte order; "ab" becomes tag 'T', four length bytes
    // and the two characters, 7 bytes in all, and an empty value leaves only tag and length.
    const quint32 len = quint32(n);
    out.push_back(tag);
    out.append(reinterpret_cast<const char *>(&len), sizeof len);
    if (n > 0)
        out.append(static_cast<const char *>(p), size_t(n));
}

} // namespace

void Dataset::executeSqlite(sqlite3 *h, const TranslatedSql &tr)
{
    // Prepares, binds and steps once, so that an error of the first step is caught here and the
    // first row's storage classes can stand in for undeclared column types.
    const QByteArray text = tr.text.toUtf8();
    sqlite3_stmt *st = nullptr;
    // an engine error the program foresees (a missing table, a locked or
    // damaged database) in its Czech sentence, any other below the caller's
    const auto engineError = [h](const QString &what) {
        const QString engine = QString::fromUtf8(sqlite3_errmsg(h));
        const EngineExplanation ex = explainEngineError(QString::number(sqlite3_extended_errcode(h)), engine);
        Error e(ex.foreseen() ? ex.sentence : what, engine);
        e.setSituation(ex.situation);
        return e;
    };
    // On any failure the statement is finalized before the error is thrown, so no statement is
    // left behind.
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK || !st) {
        const Error e = engineError(QStringLiteral("Chybný příkaz SQL"));
        sqlite3_finalize(st);
        throw e;
    }
    for (int i = 0; i < tr.params.size(); ++i)
        bindSqlite(st, i + 1, m_db->bindValue(m_params.value(tr.params[i])));
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const Error e = engineError(QStringLiteral("Dotaz se nepodařilo otevřít"));
        sqlite3_finalize(st);
        throw e;
    }
    const int count = sqlite3_column_count(st);
    // A statement with no result columns is a command and is refused here.
    if (count == 0) {
        sqlite3_finalize(st);
        throw Error(QStringLiteral("Příkaz nevrací žádná data; použijte provedení příkazu."));
    }
    QVector<ColumnMeta> columns;
    for (int i = 0; i < count; ++i) {
        ColumnMeta m;
        // Double quotes are removed from column and table names so they match the schema and field
        // lookups.
        m.name = QString::fromUtf8(sqlite3_column_name(st, i)).remove(QLatin1Char('"'));
        m.table = QString::fromUtf8(sqlite3_column_table_name(st, i)).remove(QLatin1Char('"'));
        m.metaType = driverMetaType(st, i, rc == SQLITE_ROW);
        columns.push_back(m);
    }
    try {
        // If building the fields throws, the statement is finalized before the error passes on.
        buildFields(columns);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    m_stmt = st;
    // Remembers that the first row is already stepped, so fetchOne packs it without stepping
    // again.
    m_stmtRow = rc == SQLITE_ROW;
    // One cache of the last text per column for sharedText, and a copy of the field types so
    // unpacking does not go through the Field objects.
    m_lastText.assign(size_t(count), LastText());
    m_fieldTypes.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        m_fieldTypes[size_t(i)] = m_fields[size_t(i)]->m_type;
}

void Dataset::buildFields(const QVector<ColumnMeta> &columns)
{
    // Fields are rebuilt on every open, so pointers to the old Field objects do not survive
    // reopening.
    m_fields.clear();
    m_fieldIndex.clear();
    QHash<QString, int> seen;
    m_sqlColumns = int(columns.size());
    for (int i = 0; i < m_sqlColumns; ++i) {
        const ColumnMeta &sf = columns[i];
        auto f = std::make_unique<Field>();
        f->m_ds = this;
        QString name = sf.name;
        const QString key = name.toLower();
        // Duplicate names get suffixes, compared case-insensitively: a second "ID" becomes "ID_1",
        // a third "ID_2".
        const int n = seen.value(key, 0);
        seen.insert(key, n + 1);
        if (n > 0)
            name += QStringLiteral("_%1").arg(n);
        f->m_name = name;
        f->m_column = i;
        f->m_position = i;
        f->m_origin = sf.table;
        FieldType t = FieldType::Unknown;
        // The type comes from the origin table's schema column (looked up by the unsuffixed name),
        // then from a column name whose type is unique in the database, and last from the driver's
        // type.
        if (!f->m_origin.isEmpty()) {
            const TableInfo *ti = m_db->table(f->m_origin);
            if (ti)
                if (const ColumnInfo *ci = ti->column(sf.name)) {
                    t = ci->type;
                    f->m_size = ci->size;
                }
        }
        if (t == FieldType::Unknown)
            t = m_db->uniqueColumnType(sf.name);
        if (t == FieldType::Unknown) {
            switch (sf.metaType) {
            case QMetaType::Int:
            case QMetaType::LongLong: t = FieldType::Integer; break;
            case QMetaType::Double: t = FieldType::Float; break;
            case QMetaType::Bool: t = FieldType::Boolean; break;
            case QMetaType::QByteArray: t = FieldType::Blob; break;
            case QMetaType::QDate: t = FieldType::Date; break;
            default: t = FieldType::String; break;
            }
        }
        f->m_type = t;
        m_fieldIndex.insert(name.toLower(), i);
        m_fields.push_back(std::move(f));
    }
    // Calculated fields follow the SQL columns, so their column numbers are m_sqlColumns and up;
    // one named like an SQL column does not take its name in the index, and the SQL column is
    // found instead.
    for (int c = 0; c < m_calcDefs.size(); ++c) {
        auto f = std::make_unique<Field>();
        f->m_ds = this;
        f->m_name = m_calcDefs[c].first;
        f->m_type = m_calcDefs[c].second.first;
        f->m_size = m_calcDefs[c].second.second;
        f->m_column = int(m_fields.size());
        f->m_position = f->m_column;
        f->m_calc = m_calcFuncs[c];
        if (!m_fieldIndex.contains(f->m_name.toLower()))
            m_fieldIndex.insert(f->m_name.toLower(), f->m_column);
        m_fields.push_back(std::move(f));
    }
    // Hidden names are applied again since the fields were just recreated.
    for (const QString &h : std::as_const(m_hidden))
        if (Field *f = findField(h))
            f->setVisible(false);
}

void Dataset::addCalcField(const QString &name, FieldType type, int size, std::function<QVariant(const RowView &)> calc)
{
    // Definitions take effect at the next buildFields, so calculated fields have to be added
    // before the set is opened.
    m_calcDefs.push_back({name, {type, size}});
    m_calcFuncs.push_back(std::move(calc));
}

void Dataset::setHiddenFields(const QStringList &names)
{
    // Applied to the current fields now and remembered for every later open.
    m_hidden = names;
    for (const QString &h : names)
        if (Field *f = findField(h))
            f->setVisible(false);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    // Pending edits are discarded, not posted.
    if (isEditing())
        cancel();
    dropStatement();
    m_rows.clear();
    m_packed.clear();
    m_view.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_allFetched = true;
    m_state = State::Inactive;
    // closed also closes detail sets linked through setMaster.
    Q_EMIT closed();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
}

void Dataset::refresh()
{
    // Keeps the key values of the current row, when the set updates a keyed table, and the
    // position, so the cursor can return after reopening.
    QVariantList key;
    QStringList keyFields;
    const int pos = m_cur;
    const TableInfo *t = isLive() ? m_db->table(updateTable()) : nullptr;
    if (isOpen() && m_cur >= 0 && t && !t->keys.isEmpty()) {
        for (const QString &k : t->keys)
            if (const Field *f = findField(k)) {
                keyFields << f->name();
                key << f->value();
            }
    }
    close();
    open();
    // The same record is found again by its keys; if it is gone, the cursor goes to the old
    // position clamped to the last row, so row 5 of a list now 3 rows long becomes row 2.
    if (!keyFields.isEmpty() && locate(keyFields.join(QLatin1Char(';')), key))
        return;
    if (pos >= 0)
        moveTo(qMin(pos, recordCount() - 1));
}

int Dataset::execSql()
{
    // Runs the statement as a command with the master's linking values, returning what
    // Database::exec returns.
    readMasterParams();
    return m_db->exec(m_sql, m_params);
}

Field *Dataset::findField(const QString &name) const
{
    // Names are looked up in lower case, so field lookup ignores case.
    auto it = m_fieldIndex.constFind(name.toLower());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

Field *Dataset::field(const QString &name) const
{
    // Like findField, but a missing field throws an error naming the dataset and the field.
    Field *f = findField(name);
    if (!f)
        throw Error(QStringLiteral("%1: pole '%2' nebylo nalezeno.").arg(m_name.isEmpty() ? QStringLiteral("Dotaz") : m_name, name));
    return f;
}

QStringList Dataset::fieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out << f->name();
    return out;
}

// How a server column is packed: as a whole number, a binary number, a
// yes/no, binary data or text (dates come as ISO text, as SQLite keeps them).
enum ServerPacking : char { ServerText, ServerInteger, ServerFloat, ServerBool, ServerBytes };

void Dataset::takeServerResult()
{
    // When the driver hands out its libpq result (the type name is checked in both spellings)
    // holding rows with the expected column count, rows are packed straight from it; otherwise
    // m_pgResult stays null and fetchOne reads value by value.
    m_pgResult = nullptr;
    const QSqlResult *r = m_query ? m_query->result() : nullptr;
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_result*") != 0 && qstrcmp(h.typeName(), "PGresult*") != 0))
        return; // the driver's own rows, value by value
    PGresult *res = *static_cast<PGresult *const *>(h.constData());
    if (!res || PQresultStatus(res) != PGRES_TUPLES_OK || PQnfields(res) != m_sqlColumns)
        return;
    m_pgResult = res;
    m_pgRow = 0;
    m_pgRows = PQntuples(res);
    m_pgPacking.assign(size_t(m_sqlColumns), ServerText);
    for (int i = 0; i < m_sqlColumns; ++i) {
        switch (PQftype(res, i)) {
        case 16: m_pgPacking[size_t(i)] = ServerBool; break;                       // bool
        case 20: case 21: case 23: m_pgPacking[size_t(i)] = ServerInteger; break;  // int8, int2, int4
        case 700: case 701: case 1700: m_pgPacking[size_t(i)] = ServerFloat; break; // float4, float8, numeric
        case 17: m_pgPacking[size_t(i)] = ServerBytes; break;                      // bytea
        default: break;
        }
    }
    m_lastText.assign(size_t(m_sqlColumns), LastText());
    m_fieldTypes.resize(size_t(m_sqlColumns));
    for (int i = 0; i < m_sqlColumns; ++i)
        m_fieldTypes[size_t(i)] = m_fields[size_t(i)]->m_type;
}

void Dataset::packServerRow(int row)
{
    std::string &packed = m_packBuffer;
    packed.clear();
    for (int i = 0; i < m_sqlColumns; ++i) {
        if (PQgetisnull(m_pgResult, row, i)) {
            packed.push_back(PackNull);
            continue;
        }
        const char *v = PQgetvalue(m_pgResult, row, i);
        const int n = PQgetlength(m_pgResult, row, i);
        switch (m_pgPacking[size_t(i)]) {
        case ServerInteger: {
            const qint64 x = std::strtoll(v, nullptr, 10);
            packed.push_back(PackInteger);
            packed.append(reinterpret_cast<const char *>(&x), sizeof x);
            break;
        }
        case ServerBool: {
            const qint64 x = v[0] == 't' ? 1 : 0;
            packed.push_back(PackInteger);
            packed.append(reinterpret_cast<const char *>(&x), sizeof x);
            break;
        }
        case ServerFloat: {
            const double x = QByteArray::fromRawData(v, n).toDouble();
            packed.push_back(PackFloat);
            packed.append(reinterpret_cast<const char *>(&x), sizeof x);
            break;
        }
        case ServerBytes: {
            size_t len = 0;
            // bytea comes escaped; it is unescaped into a buffer that libpq allocates and
            // PQfreemem releases after packing.
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &len);
            packBytes(packed, PackBlob, bytes, int(len));
            PQfreemem(bytes);
            break;
        }
        default:
            packBytes(packed, PackText, v, n);
            break;
        }
    }
    // An empty row goes into m_rows beside the packed piece, keeping both stores the same length.
    m_rows.emplace_back();
    m_packed.emplace_back(packed);
}

bool Dataset::fetchOne()
{
    // Returns false once the end is reached or no statement is left; otherwise reads one row into
    // the store.
    if (m_allFetched || (!m_query && !m_stmt))
        return false;
    // m_inFetch is set for this call only, so finishRead leaves the statement alone while a row is
    // read.
    const QScopedValueRollback<bool> busy(m_inFetch, true);
    if (m_stmt) {
        // A row already stepped by executeSqlite is packed without another step.
        if (!m_stmtRow) {
            const int rc = sqlite3_step(m_stmt);
            if (rc != SQLITE_ROW) {
                // the end of the rows; an error of the engine is told, never a short list
                const QString text = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
                const int code = sqlite3_extended_errcode(sqlite3_db_handle(m_stmt));
                dropStatement();
                if (rc != SQLITE_DONE)
                    Database::fail(QStringLiteral("Seznam %1 se nepodařilo dočíst").arg(m_name),
                                   QSqlError(text, text, QSqlError::StatementError, QString::number(code)));
                return false;
            }
        }
        // The values are copied out before the next step, which would invalidate the engine's
        // column pointers.
        m_stmtRow = false;
        // the row is kept as the engine gives it; its values are made when
        // they are first asked for
        std::string &packed = m_packBuffer;
        packed.clear();
        for (int i = 0; i < m_sqlColumns; ++i) {
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_NULL:
                packed.push_back(PackNull);
                break;
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(m_stmt, i);
                packed.push_back(PackInteger);
                packed.append(reinterpret_cast<const char *>(&v), sizeof v);
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(m_stmt, i);
                packed.push_back(PackFloat);
                packed.append(reinterpret_cast<const char *>(&v), sizeof v);
                break;
            }
            case SQLITE_TEXT: {
                const unsigned char *p = sqlite3_column_text(m_stmt, i);
                packBytes(packed, PackText, p, sqlite3_column_bytes(m_stmt, i));
                break;
            }
            default: {
                const void *p = sqlite3_column_blob(m_stmt, i);
                packBytes(packed, PackBlob, p, sqlite3_column_bytes(m_stmt, i));
                break;
            }
            }
        }
        m_rows.emplace_back();
        m_packed.emplace_back(packed); // a piece of the row's own size
    } else if (m_pgResult) {
        // After the last row of the libpq result the query is dropped and the end reported.
        if (m_pgRow >= m_pgRows) {
            dropStatement();
            return false;
        }
        packServerRow(m_pgRow++);
    } else {
        if (!m_query->next()) {
            // the end of the rows, or a result the driver lost: never a short list
            const QSqlError e = m_query->lastError();
            dropStatement();
            if (e.isValid())
                m_db->failed(QStringLiteral("Seznam %1 se nepodařilo dočíst").arg(m_name), e);
            return false;
        }
        // Driver rows are converted once by field type and stored unpacked, with an empty packed
        // piece.
        QVector<QVariant> row(m_sqlColumns);
        for (int i = 0; i < m_sqlColumns; ++i)
            row[i] = Database::fromEngine(m_query->value(i), m_fields[size_t(i)]->m_type);
        appendStored(row);
    }
    const int idx = int(m_rows.size()) - 1;
    // Only rows the filter accepts join the view; m_view holds store indices in reading order
    // until sorted.
    if (acceptsRow(idx))
        m_view.push_back(idx);
    return true;
}

void Dataset::appendStored(const QVector<QVariant> &row)
{
    // An empty packed piece marks the row as already unpacked.
    m_rows.push_back(row);
    m_packed.emplace_back();
}

QVariant Dataset::sharedText(int column, const char *bytes, quint32 n, FieldType t) const
{
    // a text repeated from the row unpacked before is shared
    LastText &last = m_lastText[size_t(column)];
    // When a column's text equals the text of the row unpacked before, the value made then is
    // reused, so a name repeated down a list shares one QString.
    if (!(last.valid && last.bytes.size() == n && std::memcmp(last.bytes.data(), bytes, n) == 0)) {
        last.value = textValue(reinterpret_cast<const unsigned char *>(bytes), int(n), t);
        last.bytes.assign(bytes, n);
        last.valid = true;
    }
    return last.value;
}

void Dataset::unpack(int storeIndex) const
{
    // Converts every column of a packed row; the loop stops at the end of the buffer, so missing
    // columns stay null.
    std::string &packed = m_packed[size_t(storeIndex)];
    QVector<QVariant> row(m_sqlColumns);
    QVariant *cell = row.data();
    const char *p = packed.data();
    const char *const end = p + packed.size();
    for (int i = 0; i < m_sqlColumns && p < end; ++i) {
        const char tag = *p++;
        const FieldType ft = m_fieldTypes[size_t(i)];
        switch (tag) {
        case PackInteger: {
            qint64 v;
            std::memcpy(&v, p, sizeof v);
            p += sizeof v;
            cell[i] = integerValue(v, ft);
            break;
        }
        case PackFloat: {
            double v;
            std::memcpy(&v, p, sizeof v);
            p += sizeof v;
            cell[i] = floatValue(v, ft);
            break;
        }
        case PackText:
        case PackBlob: {
            quint32 n;
            std::memcpy(&n, p, sizeof n);
            p += sizeof n;
            const char *bytes = p;
            p += n;
            if (tag == PackBlob) {
                cell[i] = Database::fromEngine(QVariant(QByteArray(bytes, qsizetype(n))), ft);
                break;
            }
            cell[i] = sharedText(i, bytes, n, ft);
            break;
        }
        default:
            break;
        }
    }
    m_rows[size_t(storeIndex)] = std::move(row);
    // Swapping with an empty string frees the packed bytes; from now on the row is read from
    // m_rows.
    std::string().swap(packed);
}

QVariant Dataset::cellValue(int storeIndex, int column) const
{
    // Reads one column without unpacking the row, so the filter can test rows that stay packed.
    const std::string &packed = m_packed[size_t(storeIndex)];
    if (packed.empty())
        return m_rows[size_t(storeIndex)].value(column);
    const char *p = packed.data();
    const char *const end = p + packed.size();
    // Skips earlier columns by their tags: a null takes only its tag, a number 8 bytes, text and
    // blobs 4 length bytes and then their bytes.
    for (int i = 0; p < end; ++i) {
        const char tag = *p++;
        quint32 n = 0;
        if (tag == PackText || tag == PackBlob) {
            std::memcpy(&n, p, sizeof n);
            p += sizeof n;
        } else if (tag == PackInteger || tag == PackFloat) {
            n = 8;
        }
        if (i < column) {
            p += n;
            continue;
        }
        const FieldType ft = m_fieldTypes[size_t(i)];
        switch (tag) {
        case PackInteger: {
            qint64 v;
            std::memcpy(&v, p, sizeof v);
            return integerValue(v, ft);
        }
        case PackFloat: {
            double v;
            std::memcpy(&v, p, sizeof v);
            return floatValue(v, ft);
        }
        case PackText: return sharedText(i, p, n, ft);
        case PackBlob: return Database::fromEngine(QVariant(QByteArray(p, qsizetype(n))), ft);
        default: return {};
        }
    }
    // A column past the packed ones gives null.
    return {};
}

const QVector<QVariant> &Dataset::rowAt(int storeIndex) const
{
    // A row is unpacked at its first access.
    if (!m_packed[size_t(storeIndex)].empty())
        unpack(storeIndex);
    return m_rows[size_t(storeIndex)];
}

QVector<QVariant> &Dataset::rowAtForWrite(int storeIndex)
{
    // Unpacks first, so the caller's write replaces a whole row and no packed piece is left to
    // shadow it.
    rowAt(storeIndex);
    return m_rows[size_t(storeIndex)];
}

void Dataset::fetchMore(int rows)
{
    const int before = int(m_view.size());
    // Counts visible rows: with a filter accepting every second row, fetchMore(64) reads about 128
    // rows.
    const int target = before + rows;
    while (int(m_view.size()) < target && fetchOne()) {
    }
    if (int(m_view.size()) > before)
        Q_EMIT rowsFetched(before, int(m_view.size()) - 1);
}

void Dataset::fetchAll()
{
    const int before = int(m_view.size());
    while (fetchOne()) {
    }
    if (int(m_view.size()) > before)
        Q_EMIT rowsFetched(before, int(m_view.size()) - 1);
}

void Dataset::ensureRow(int row)
{
    // Reads up to the given visible row: with 64 rows in view, ensureRow(100) asks for 37 more.
    if (row >= int(m_view.size()))
        fetchMore(row - int(m_view.size()) + 1);
}

int Dataset::recordCount()
{
    if (!isOpen())
        return 0;
    // Counting reads every row, so a large list is read to its end.
    fetchAll();
    return int(m_view.size());
}

bool Dataset::isEmpty()
{
    if (!isOpen())
        return true;
    ensureRow(0);
    // Reads at most one row to decide.
    return m_view.empty() && m_state != State::Insert;
}

QVariant Dataset::storeValue(int storeIndex, int column) const
{
    // Calculated columns, which lie past the SQL columns, give null here.
    if (column < m_sqlColumns)
        return rowAt(storeIndex)[column];
    return {};
}

QVariant Dataset::calcValue(int column, const QVector<QVariant> &row) const
{
    const Field *f = m_fields[size_t(column)].get();
    if (!f->m_calc)
        return {};
    // Calculations receive the row by RowView, so they can read other columns of the same row.
    return f->m_calc(RowView(*this, row));
}

QString Dataset::shownText(int row, const Field *f) const
{
    if (!f)
        return {};
    const QVariant v = rowValue(row, f->column());
    // Grid text uses value names too, with the names key taken from the same row, not from the
    // current record.
    if (f->hasValueNames()) {
        QVariant key;
        if (!f->valueNamesKey().isEmpty())
            if (const Field *k = findField(f->valueNamesKey()))
                key = rowValue(row, k->column());
        const QString n = f->nameOf(v, key);
        if (!n.isEmpty())
            return n;
    }
    return Field::textOf(v, f->type(), true);
}

QVariant Dataset::rowValue(int row, int column) const
{
    // row is a visible position and nothing is read here; value() reads up to the row first.
    if (column < 0 || column >= int(m_fields.size()))
        return {};
    // The row being edited shows the edit buffer, so grids follow unsaved changes.
    if (row == m_cur && isEditing()) {
        if (column >= m_sqlColumns)
            return calcValue(column, m_buffer);
        return m_buffer.value(column);
    }
    if (row < 0 || row >= int(m_view.size()))
        return {};
    const QVector<QVariant> &stored = rowAt(m_view[size_t(row)]);
    if (column >= m_sqlColumns)
        return calcValue(column, stored);
    return stored[column];
}

QVariant Dataset::value(int row, int column)
{
    ensureRow(row);
    return rowValue(row, column);
}

QVariant Dataset::value(const QString &name) const
{
    const Field *f = findField(name);
    return f ? f->value() : QVariant();
}

bool Dataset::acceptsRow(int storeIndex) const
{
    // With filtering off or no filter every row is accepted.
    if (!m_filtered || m_filter.isEmpty())
        return true;
    // a packed row is asked only for the columns the filter names (a
    // calculated field needs the whole row)
    return m_filter.accepts([this, storeIndex](int col) {
        if (col >= m_sqlColumns)
            return calcValue(col, rowAt(storeIndex));
        return cellValue(storeIndex, col);
    });
}

void Dataset::rebuildView()
{
    // The view is rebuilt from every stored row, including rows read before the filter changed.
    m_view.clear();
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (acceptsRow(i))
            m_view.push_back(i);
    // Sorting needs all rows, so the rest is read before sorting.
    if (!m_sortFields.isEmpty()) {
        while (fetchOne()) {
        }
        sortView();
        return;
    }
    // Without sorting, reading continues until 64 rows are visible or the rows end, so a narrow
    // filter still fills the first screen.
    if (!m_allFetched && m_view.size() < 64)
        while (m_view.size() < 64 && fetchOne()) {
        }
}

void Dataset::sortView()
{
    QVector<std::pair<int, FieldType>> keys;
    // Sort names the set lacks are skipped; with none left the view keeps reading order.
    for (const QString &name : std::as_const(m_sortFields))
        if (const Field *f = findField(name))
            keys.push_back({f->column(), f->type()});
    if (keys.isEmpty())
        return;
    // Text is compared with Czech collation, ignoring case, with numbers inside text compared by
    // value, so "item 2" sorts before "item 10".
    QCollator czech{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    czech.setCaseSensitivity(Qt::CaseInsensitive);
    czech.setNumericMode(true);
    auto less = [&](int a, int b) {
        for (const auto &[column, type] : keys) {
            const QVariant va = storeValue(a, column), vb = storeValue(b, column);
            // Null or blank values sort before any value: "B", null, "a" sort as null, "a", "B".
            const bool na = va.isNull() || (va.typeId() == QMetaType::QString && va.toString().trimmed().isEmpty());
            const bool nb = vb.isNull() || (vb.typeId() == QMetaType::QString && vb.toString().trimmed().isEmpty());
            if (na || nb) {
                if (na != nb)
                    return na;
                continue;
            }
            int c = 0;
            if (type == FieldType::String || type == FieldType::Memo)
                c = czech.compare(va.toString().trimmed(), vb.toString().trimmed());
            else
                c = compareValues(va, vb, type);
            if (c != 0)
                return c < 0;
        }
        return false;
    };
    // A stable sort keeps reading order among equal keys.
    std::stable_sort(m_view.begin(), m_view.end(), less);
}

void Dataset::setSortFields(const QStringList &fields)
{
    // An unchanged list does nothing; otherwise pending edits are posted and the cursor goes to
    // the first row of the new order.
    if (fields == m_sortFields)
        return;
    m_sortFields = fields;
    if (!isOpen())
        return;
    checkBrowse();
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    m_eof = m_bof = m_view.empty();
    Q_EMIT rowsReset();
    Q_EMIT scrolled();
}

void Dataset::setFilter(const QString &text)
{
    if (text == m_filterText)
        return;
    // On an open filtered set the text is compiled before anything changes, so a bad filter throws
    // and the old one stays in force.
    if (isOpen() && m_filtered) {
        Filter f = Filter::compile(text, [this](const QString &n) {
            const Field *fl = findField(n);
            return fl ? fl->column() : -1;
        }, [this](int c) { return m_fields[size_t(c)]->type(); });
        checkBrowse();
        m_filter = std::move(f);
        m_filterText = text;
        rebuildView();
        m_cur = m_view.empty() ? -1 : 0;
        m_eof = m_bof = m_view.empty();
        Q_EMIT rowsReset();
        Q_EMIT scrolled();
        return;
    }
    // On a closed or unfiltered set the text is only kept, to be compiled at the next open or
    // setFiltered.
    m_filterText = text;
    m_filter = Filter();
}

void Dataset::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (!isOpen())
        return;
    checkBrowse();
    if (on) {
        try {
            m_filter = Filter::compile(m_filterText, [this](const QString &n) {
                const Field *fl = findField(n);
                return fl ? fl->column() : -1;
            }, [this](int c) { return m_fields[size_t(c)]->type(); });
        } catch (...) {
            // A filter that fails to compile leaves filtering off before the error passes on.
            m_filtered = false;
            throw;
        }
    } else {
        m_filter = Filter();
    }
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    m_eof = m_bof = m_view.empty();
    Q_EMIT rowsReset();
    Q_EMIT scrolled();
}

void Dataset::checkBrowse()
{
    // Every move and reorder posts pending edits first, so a move can throw from beforePost or
    // from post.
    if (isEditing())
        post();
}

void Dataset::setCurrent(int row)
{
    // scrolled, which reopens detail sets, is emitted only when the row really changes.
    if (row == m_cur)
        return;
    m_cur = row;
    Q_EMIT scrolled();
}

void Dataset::first()
{
    throwIfInactive();
    checkBrowse();
    ensureRow(0);
    m_eof = m_bof = m_view.empty();
    setCurrent(m_view.empty() ? -1 : 0);
}

void Dataset::next()
{
    throwIfInactive();
    checkBrowse();
    // One row further is read, so the end is known only when no row is left; at the end the cursor
    // stays on the last row and m_eof is set.
    ensureRow(m_cur + 1);
    m_bof = false;
    if (m_cur + 1 < int(m_view.size()))
        setCurrent(m_cur + 1);
    else
        m_eof = true;
}

void Dataset::prior()
{
    throwIfInactive();
    checkBrowse();
    // Moving back needs no read, as earlier rows are already in the view.
    m_eof = false;
    if (m_cur > 0)
        setCurrent(m_cur - 1);
    else
        m_bof = true;
}

void Dataset::last()
{
    throwIfInactive();
    checkBrowse();
    // The last row is known only after every row is read.
    fetchAll();
    m_eof = m_bof = m_view.empty();
    setCurrent(int(m_view.size()) - 1);
}

bool Dataset::moveTo(int row)
{
    throwIfInactive();
    // A row that does not exist returns false without posting pending edits: moveTo(10) in 8 rows
    // changes nothing.
    if (row < 0)
        return false;
    ensureRow(row);
    if (row >= int(m_view.size()))
        return false;
    checkBrowse();
    m_eof = m_bof = false;
    setCurrent(row);
    return true;
}

bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    throwIfInactive();
    // Field names are separated by semicolons, as in "Firma;Druh" with two values.
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVector<const Field *> fl;
    for (const QString &n : names)
        fl << field(n.trimmed());
    if (fl.size() != values.size())
        throw Error(QStringLiteral("Počet hodnot neodpovídá počtu polí (%1).").arg(fields));
    QVector<QVariant> wanted;
    for (int i = 0; i < fl.size(); ++i) {
        // A null or empty wanted value matches only null or empty cells.
        if (values[i].isNull() || (values[i].typeId() == QMetaType::QString && values[i].toString().isEmpty()))
            wanted << QVariant();
        else if (fl[i]->type() == FieldType::String || fl[i]->type() == FieldType::Memo)
            wanted << values[i].toString();
        else
            wanted << fl[i]->convert(values[i]);
    }
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    checkBrowse();
    // Rows are read as the search goes; when nothing matches the cursor stays where it was.
    for (int r = 0;; ++r) {
        ensureRow(r);
        if (r >= int(m_view.size()))
            return false;
        bool match = true;
        for (int i = 0; i < fl.size() && match; ++i) {
            const QVariant v = rowValue(r, fl[i]->column());
            const bool vnull = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
            if (wanted[i].isNull()) {
                match = vnull;
                continue;
            }
            if (vnull) {
                match = false;
                continue;
            }
            const FieldType t = fl[i]->type();
            if (t == FieldType::String || t == FieldType::Memo || t == FieldType::Unknown) {
                const QString s = Field::textOf(v, t, false);
                const QString w = wanted[i].toString();
                const bool last = i == fl.size() - 1;
                // PartialKey matches the last field by prefix only, so "Nov" finds "Novák"; other
                // fields must be equal.
                match = (options.testFlag(PartialKey) && last) ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
            } else {
                match = compareValues(v, wanted[i], t) == 0;
            }
        }
        if (match) {
            m_eof = m_bof = false;
            setCurrent(r);
            return true;
        }
    }
}

// --- editing ----------------------------------------------------------------

QString Dataset::updateTable() const
{
    // An explicit table wins; otherwise only "select * from Table" with an optional ".db" and
    // quotes, followed by nothing, where or order, names a table.
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    static const QRegularExpression single(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+\"?([A-Za-z_][A-Za-z0-9_]*)(?:\\.db)?\"?\\s*(?:$|where\\b|order\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // "select * from Firmy where Firma = :f" gives "Firmy"; a column list or join gives empty
    // text, and the set cannot be edited.
    const auto m = single.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool Dataset::isLive() const
{
    // A set is editable only when its table is known to the database schema.
    return m_db && m_db->table(updateTable()) != nullptr;
}

void Dataset::startNew(bool atEnd)
{
    throwIfInactive();
    checkBrowse();
    if (!isLive())
        throw Error(QStringLiteral("Do této datové sady nelze přidávat záznamy."));
    // All rows are read first, so the new row is the last in the store and cancel can remove it
    // with pop_back.
    fetchAll();
    // The new row starts with every column null, and the original equals it.
    m_buffer = QVector<QVariant>(m_sqlColumns);
    m_original = m_buffer;
    // A new row goes at the cursor or, with atEnd or no current row, after the last one.
    const int row = atEnd || m_cur < 0 ? int(m_view.size()) : m_cur;
    // the new row is shown at its place until it is posted or cancelled
    appendStored(m_buffer);
    m_view.insert(m_view.begin() + row, int(m_rows.size()) - 1);
    m_cur = row;
    m_state = State::Insert;
    Q_EMIT rowInserted(row);
    try {
        // onNewRecord fills starting values; if it throws, the row is withdrawn and the error
        // passes on.
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    Q_EMIT stateChanged();
    Q_EMIT scrolled();
}

void Dataset::append()
{
    startNew(true);
}

void Dataset::insert()
{
    startNew(false);
}

void Dataset::edit()
{
    throwIfInactive();
    if (isEditing())
        return;
    if (!isLive())
        throw Error(QStringLiteral("Tuto datovou sadu nelze upravovat."));
    if (m_cur < 0)
        throw Error(QStringLiteral("Není vybrán žádný záznam."));
    // The current row is copied into the buffer; the original copy drives which columns an update
    // writes and its where clause.
    m_buffer = rowAt(m_view[size_t(m_cur)]);
    m_original = m_buffer;
    // No stored state has been seen yet for the conflict check of post.
    m_seenStored.clear();
    m_state = State::Edit;
    Q_EMIT stateChanged();
}

QVariantList Dataset::keyValues(const QVector<QVariant> &row, const TableInfo &t) const
{
    QVariantList out;
    for (const QString &k : t.keys) {
        const Field *f = findField(k);
        // Keys missing from the dataset or past its SQL columns give null entries.
        out << (f && f->column() < m_sqlColumns ? row[f->column()] : QVariant());
    }
    return out;
}

static bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null and invalid values count as equal to each other; otherwise QVariant equality decides.
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    return a == b;
}

void Dataset::post()
{
    if (!isEditing())
        return;
    // beforePost can check or complete the row; an Error from it leaves the row in editing.
    if (beforePost)
        beforePost(*this); // may raise Error to keep the row in editing
    // data replaced by another process are opened again before the table is looked at
    if (!m_db->inTransaction()) {
        m_db->beforeStatement();
        m_db->checkReplaced();
    }
    const TableInfo *t = m_db->table(updateTable());
    if (!t)
        throw Error(QStringLiteral("Tuto datovou sadu nelze ukládat."));
    // All rows are read, so no statement of this set is still reading while it writes.
    fetchAll();
    // stored columns of the table that this dataset carries
    QVector<int> cols;
    QStringList names;
    // Only columns whose names the table has are written; joined and calculated columns are left
    // out.
    for (int i = 0; i < m_sqlColumns; ++i) {
        const Field *f = m_fields[size_t(i)].get();
        const ColumnInfo *ci = t->column(f->name());
        if (ci) {
            cols << i;
            names << ci->name;
        }
    }
    const bool pg = m_db->backend() == Database::Backend::PostgreSQL;
    // PostgreSQL takes identifiers unquoted in lower case, SQLite in double quotes.
    auto quoteId = [pg](const QString &n) { return pg ? n.toLower() : QLatin1Char('"') + n + QLatin1Char('"'); };
    auto whereFor = [&](const QVector<QVariant> &orig, Params &p) {
        QStringList conds;
        // Rows are matched by the table's keys, or by every column when it has none, skipping
        // memos and binary columns; a null value is matched with "is null".
        const QStringList keyCols = t->keys.isEmpty() ? names : t->keys;
        int n = 0;
        for (const QString &k : keyCols) {
            const Field *f = findField(k);
            if (!f || f->column() >= m_sqlColumns)
                continue;
            const FieldType ft = f->type();
            if (ft == FieldType::Graphic || ft == FieldType::Blob || ft == FieldType::Memo)
                continue;
            const QVariant v = orig[f->column()];
            const QString pn = QStringLiteral("w%1").arg(n++);
            if (v.isNull() || !v.isValid()) {
                conds << quoteId(k) + QStringLiteral(" is null");
            } else {
                conds << quoteId(k) + QStringLiteral(" = :") + pn;
                p.set(pn, v);
            }
        }
        return conds.join(QStringLiteral(" and "));
    };

    std::optional<Transaction> tx;
    // A key for the new row is allocated inside a transaction; on PostgreSQL the table lock keeps
    // two stations from taking the same next number.
    if (m_state == State::Insert && allocateKey) {
        tx.emplace(*m_db, true);
        if (m_db->backend() == Database::Backend::PostgreSQL)
            m_db->exec(QStringLiteral("lock table %1 in share row exclusive mode").arg(t->name));
        allocateKey(*this);
    }
    // Conflict checks and the re-read after saving need every key of the table among this set's
    // columns.
    const bool keyed = !t->keys.isEmpty()
        && std::all_of(t->keys.cbegin(), t->keys.cend(), [this](const QString &k) {
               const Field *f = findField(k);
               return f && f->column() < m_sqlColumns;
           });
    if (m_state == State::Insert) {
        QStringList ins, vals;
        Params p;
        int autoCol = -1;
        for (int j = 0; j < cols.size(); ++j) {
            const QVariant v = m_buffer[cols[j]];
            const ColumnInfo *ci = t->column(names[j]);
            // An AutoInc column left empty is omitted so the engine assigns it; its number is read
            // back after the insert.
            if (ci->type == FieldType::AutoInc && (v.isNull() || !v.isValid())) {
                autoCol = cols[j];
                continue;
            }
            ins << quoteId(names[j]);
            vals << QStringLiteral(":v%1").arg(j);
            p.set(QStringLiteral("v%1").arg(j), v);
        }
        // With no column to write the engine's default values are inserted.
        const QString sql = ins.isEmpty() ? QStringLiteral("insert into %1 default values").arg(t->name)
                                           : QStringLiteral("insert into %1 (%2) values (%3)").arg(t->name, ins.join(QLatin1Char(',')), vals.join(QLatin1Char(',')));
        m_db->exec(sql, p);
        if (autoCol >= 0) {
            const QString idSql = pg ? QStringLiteral("select lastval()") : QStringLiteral("select last_insert_rowid()");
            m_buffer[autoCol] = Database::fromEngine(m_db->scalar(idSql), FieldType::Integer);
        }
    } else {
        QStringList sets;
        Params p;
        for (int j = 0; j < cols.size(); ++j) {
            // Only columns changed in the form are written; with none changed no statement runs.
            if (sameValue(m_buffer[cols[j]], m_original[cols[j]]))
                continue;
            sets << quoteId(names[j]) + QStringLiteral(" = :v%1").arg(j);
            p.set(QStringLiteral("v%1").arg(j), m_buffer[cols[j]]);
        }
        if (!sets.isEmpty()) {
            if (keyed) {
                // the row as read against the row as stored, under the write lock
                tx.emplace(*m_db, true);
                // The row as read is compared with the row as stored, and a row deleted meanwhile
                // stops the save with the edits kept in the form.
                const std::optional<QVector<QVariant>> stored = storedRow(*t, m_original, true);
                if (!stored)
                    throw RowChangedError(QStringLiteral("Záznam mezitím odstranila jiná stanice. Úpravy nelze uložit; "
                                                         "zůstávají ve formuláři, dokud jej nezavřete."),
                                          true);
                QStringList changedThere;
                for (int c : std::as_const(cols)) {
                    if (sameValue((*stored)[c], m_original[c]))
                        continue;
                    // A difference that this program's own rename explains is taken over, into the
                    // buffer too unless the user changed that column here.
                    if (m_db->ownChangeExplains(m_readStamp, t->name, m_fields[size_t(c)]->name(), m_original[c], (*stored)[c])) {
                        // renamed by this program meanwhile: taken over unless changed here
                        if (sameValue(m_buffer[c], m_original[c]))
                            m_buffer[c] = (*stored)[c];
                        m_original[c] = (*stored)[c];
                        continue;
                    }
                    changedThere << m_fields[size_t(c)]->label();
                }
                // A conflict is raised only once per stored state: the first save lists the
                // columns changed elsewhere, a second save with the same stored state writes only
                // the columns changed here and keeps the others.
                if (!changedThere.isEmpty() && *stored != m_seenStored) {
                    m_seenStored = *stored;
                    throw RowChangedError(
                        QStringLiteral("Záznam mezitím změnila jiná stanice (%1). Vaše úpravy nebyly uloženy a zůstávají "
                                       "ve formuláři. Uložíte-li znovu, zapíší se jen údaje změněné zde a ostatní změny "
                                       "jiné stanice zůstanou; uložený stav uvidíte po zavření formuláře bez uložení "
                                       "a novém otevření záznamu.")
                            .arg(changedThere.join(QStringLiteral(", "))),
                        false);
                }
            }
            // The where clause uses the original values, updated by any taken-over renames, so a
            // row changed meanwhile in a key column matches nothing.
            const QString where = whereFor(m_original, p);
            const int n = m_db->exec(QStringLiteral("update %1 set %2 where %3").arg(t->name, sets.join(QLatin1Char(',')), where), p);
            // No row updated means the row changed or vanished since it was read.
            if (n == 0)
                throw Error(QStringLiteral("Záznam byl mezitím změněn nebo odstraněn jiným uživatelem. Obnovte seznam a opakujte úpravu."));
        }
    }
    // the row as the table holds it now (defaults, the engine's conversions,
    // fields changed meanwhile by another workstation and kept)
    if (keyed)
        if (std::optional<QVector<QVariant>> stored = storedRow(*t, m_buffer, false))
            m_buffer = *stored;
    if (tx)
        tx->commit();
    m_seenStored.clear();
    // The stored row is replaced by the saved one; the visible position stays.
    rowAtForWrite(m_view[size_t(m_cur)]) = m_buffer;
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    Q_EMIT rowChanged(m_cur);
    Q_EMIT stateChanged();
    // afterPost runs after the state is back in browsing, so it may move or edit again.
    if (afterPost)
        afterPost(*this);
}

std::optional<QVector<QVariant>> Dataset::storedRow(const TableInfo &t, const QVector<QVariant> &row, bool lock)
{
    // Returns the given row with the table's own columns replaced by their stored values, or
    // nullopt when the row cannot be identified or no longer exists.
    const bool pg = m_db->backend() == Database::Backend::PostgreSQL;
    auto quoteId = [pg](const QString &n) { return pg ? n.toLower() : QLatin1Char('"') + n + QLatin1Char('"'); };
    QVector<int> cols;
    QStringList select;
    for (int i = 0; i < m_sqlColumns; ++i)
        if (const ColumnInfo *ci = t.column(m_fields[size_t(i)]->name())) {
            cols << i;
            select << quoteId(ci->name);
        }
    QStringList conds;
    Params p;
    int n = 0;
    for (const QString &k : t.keys) {
        const Field *f = findField(k);
        // Any missing or null key, or a table without keys, makes the row unidentifiable.
        if (!f || f->column() >= m_sqlColumns)
            return std::nullopt;
        const QVariant v = row[f->column()];
        if (v.isNull() || !v.isValid())
            return std::nullopt;
        const QString pn = QStringLiteral("k%1").arg(n++);
        conds << quoteId(k) + QStringLiteral(" = :") + pn;
        p.set(pn, v);
    }
    if (conds.isEmpty() || select.isEmpty())
        return std::nullopt;
    // With lock on PostgreSQL the row is read "for update", keeping it locked until the
    // transaction ends.
    const TranslatedSql tr = translateSql(QStringLiteral("select %1 from %2 where %3%4")
                                              .arg(select.join(QLatin1Char(',')), t.name, conds.join(QStringLiteral(" and ")),
                                                   lock && pg ? QStringLiteral(" for update") : QString()),
                                          *m_db);
    const Database::Wait wait(*m_db);
    QSqlQuery q = m_db->rowQuery();
    if (!q.prepare(tr.text))
        m_db->failed(QStringLiteral("Chybný příkaz SQL"), q.lastError());
    for (int i = 0; i < tr.params.size(); ++i)
        q.bindValue(i, m_db->bindValue(p.value(tr.params[i])));
    if (!q.exec())
        m_db->failed(QStringLiteral("Záznam nelze přečíst"), q.lastError());
    if (!q.next()) {
        Database::checkRowsEnd(q, QStringLiteral("Záznam"));
        return std::nullopt;
    }
    // Columns the table lacks keep the given row's values.
    QVector<QVariant> out = row;
    for (int j = 0; j < cols.size(); ++j)
        out[cols[j]] = Database::fromEngine(q.value(j), m_fields[size_t(cols[j])]->m_type);
    return out;
}

Dataset::RowState Dataset::rereadCurrent()
{
    // Rows that cannot be checked (not open, editing, no current row, not editable) count as
    // unchanged.
    if (!isOpen() || isEditing() || m_cur < 0 || !isLive())
        return RowState::Same;
    // the row as stored now (lists still being read, this one too, are finished first)
    m_db->beforeStatement();
    const TableInfo *t = m_db->table(updateTable());
    if (!t || t->keys.isEmpty())
        return RowState::Same;
    // The stored row is unpacked so that it can be replaced in place.
    QVector<QVariant> &row = rowAtForWrite(m_view[size_t(m_cur)]);
    for (const QString &k : t->keys) {
        const Field *f = findField(k);
        if (!f || f->column() >= m_sqlColumns || row[f->column()].isNull())
            return RowState::Same;
    }
    const std::optional<QVector<QVariant>> stored = storedRow(*t, row, false);
    if (!stored)
        return RowState::Removed;
    bool same = true, own = true;
    for (int i = 0; i < m_sqlColumns; ++i)
        if (!sameValue((*stored)[i], row[i])) {
            same = false;
            // a value this program renamed since the list was read
            own = own && m_db->ownChangeExplains(m_readStamp, t->name, m_fields[size_t(i)]->name(), row[i], (*stored)[i]);
        }
    if (same)
        return RowState::Same;
    // The list takes the stored values in either case.
    row = *stored;
    Q_EMIT rowChanged(m_cur);
    return own ? RowState::Same : RowState::Changed;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const int row = m_cur;
    if (m_state == State::Insert) {
        // An inserted row is removed from the view and, as the last store entry since startNew,
        // from the store; the cursor stays at its position clamped to the last row.
        m_view.erase(m_view.begin() + row);
        m_rows.pop_back();
        m_packed.pop_back();
        m_state = State::Browse;
        m_cur = m_view.empty() ? -1 : qMin(row, int(m_view.size()) - 1);
        Q_EMIT rowRemoved(row);
    } else {
        // Edits only lived in the buffer, so the stored row needs no change.
        m_state = State::Browse;
        Q_EMIT rowChanged(row);
    }
    m_buffer.clear();
    m_original.clear();
    m_seenStored.clear();
    Q_EMIT stateChanged();
    Q_EMIT scrolled();
}

void Dataset::remove()
{
    throwIfInactive();
    // Removing a row not saved yet only cancels the insert.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_cur < 0)
        throw Error(QStringLiteral("Není vybrán žádný záznam."));
    const TableInfo *t = m_db->table(updateTable());
    if (!t)
        throw Error(QStringLiteral("Z této datové sady nelze odstraňovat záznamy."));
    // Pending edits are discarded, not posted, before deleting.
    if (m_state == State::Edit)
        cancel();
    // beforeDelete can refuse by throwing, before anything is deleted.
    if (beforeDelete)
        beforeDelete(*this);
    fetchAll();
    const QVector<QVariant> &row = rowAt(m_view[size_t(m_cur)]);
    QStringList conds;
    Params p;
    const bool pg = m_db->backend() == Database::Backend::PostgreSQL;
    // The row is matched by the table's keys, or by every column when it has none; memos and
    // binary columns are skipped.
    QStringList keyCols = t->keys;
    if (keyCols.isEmpty())
        for (const ColumnInfo &c : t->columns)
            keyCols << c.name;
    int n = 0;
    for (const QString &k : keyCols) {
        const Field *f = findField(k);
        if (!f || f->column() >= m_sqlColumns)
            continue;
        if (f->type() == FieldType::Graphic || f->type() == FieldType::Blob || f->type() == FieldType::Memo)
            continue;
        const QString id = pg ? k.toLower() : QLatin1Char('"') + k + QLatin1Char('"');
        const QVariant v = row[f->column()];
        if (v.isNull() || !v.isValid()) {
            conds << id + QStringLiteral(" is null");
        } else {
            const QString pn = QStringLiteral("k%1").arg(n++);
            conds << id + QStringLiteral(" = :") + pn;
            p.set(pn, v);
        }
    }
    // A row with no usable column to match is not deleted.
    if (conds.isEmpty())
        throw Error(QStringLiteral("Záznam nelze jednoznačně určit."));
    m_db->exec(QStringLiteral("delete from %1 where %2").arg(t->name, conds.join(QStringLiteral(" and "))), p);
    const int r = m_cur;
    // Only the view entry is removed; the store keeps the row, so the store indices of other view
    // entries stay valid.
    m_view.erase(m_view.begin() + r);
    m_cur = m_view.empty() ? -1 : qMin(r, int(m_view.size()) - 1);
    m_eof = m_bof = m_view.empty();
    Q_EMIT rowRemoved(r);
    Q_EMIT scrolled();
}

// --- master-detail ----------------------------------------------------------

void Dataset::setMaster(Dataset *master)
{
    // Previous master connections are dropped, so a set follows at most one master.
    for (auto &c : m_masterConn)
        QObject::disconnect(c);
    m_master = master;
    if (!master)
        return;
    // Moving on the master, closing it, or saving its current row re-checks the linking values.
    m_masterConn[0] = connect(master, &Dataset::scrolled, this, &Dataset::masterMoved);
    m_masterConn[1] = connect(master, &Dataset::closed, this, &Dataset::close);
    m_masterConn[2] = connect(master, &Dataset::rowChanged, this, [this](int row) {
        // A change to the master's current row counts only once the master is no longer editing,
        // that is after its post.
        if (m_master && row == m_master->recNo() && !m_master->isEditing())
            masterMoved();
    });
}

void Dataset::masterMoved()
{
    // The detail reopens only when open; a closed detail takes the values at its next open.
    if (!isOpen() || !m_master)
        return;
    // re-read only when the linking values changed
    const TranslatedSql tr = translateSql(m_sql, *m_db);
    bool changed = false;
    // Each parameter that names a master field is compared with the value used at the last open.
    for (const QString &p : tr.params)
        if (const Field *f = m_master->findField(p))
            if (!sameValue(f->value(), m_params.value(p)))
                changed = true;
    if (!changed)
        return;
    // Pending edits of the detail are discarded before it reopens for the new master row.
    if (isEditing())
        cancel();
    close();
    // open reads the new linking values through readMasterParams.
    open();
}

} // namespace tz::db
