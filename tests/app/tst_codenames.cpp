// Columns that hold internal numbers and codes show names: the company's name
// for its number, the type's and the function's name for its code; the
// internal order number and the codes another column names already are not
// shown. In the list window's grid and in the workbook of "Seznam do excelu"
// (the command line's xlsx-list, read back); the stored values stay.
#include "datadir.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "mainstate.h"
#include "processrun.h"
#include "xlsx/xlsxio.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tz;
using namespace tz::db;

// One SQLite data folder is built once in initTestCase and shared by every test; each test opens
// its own connection to it under a distinct name and reads from it.
class TstCodeNames : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Path of the data folder inside m_tmp; it is only valid while m_tmp exists, because
    // QTemporaryDir removes the directory when it is destroyed.
    QString m_dir;

    // header -> texts of the column, of a grid model
    static QMap<QString, QStringList> gridColumns(Dataset &list)
    {
        // The model reads the dataset through DisplayRole, so the texts collected here are what
        // the grid shows, not the stored values.
        tz::gui::DatasetModel model;
        model.setDataset(&list);
        QMap<QString, QStringList> out;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QString title = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            QStringList texts;
            for (int r = 0; r < model.rowCount(); ++r)
                texts << model.data(model.index(r, c), Qt::DisplayRole).toString();
            // Keyed by header title: if two columns had the same title, only the texts of the
            // later one would be kept.
            out.insert(title, texts);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Schema and demo data are installed once here; every later test, including the row PORADI
        // 1 used by storedValuesStay, relies on this content.
        m_dir = m_tmp.filePath(QStringLiteral("data"));
        QDir().mkpath(m_dir);
        Database db(QStringLiteral("init"));
        db.openSqlite(m_dir);
        installSchema(db);
        loadDemoData(db);
    }

    void lists_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<bool>("planning");
        QTest::addColumn<QString>("column");   // a column that shows names
        QTest::addColumn<QString>("name");     // one of the names it shows
        QTest::addColumn<QStringList>("gone"); // titles of internal numbers and codes
        // Headers that must be absent from both the grid and the workbook in every row of the
        // table.
        const QStringList numbers{QStringLiteral("Č. firmy"), QStringLiteral("Pořadí"), QStringLiteral("Kód")};
        QTest::newRow("accessories: type") << "Vázací prostředky" << false << "Typ" << "Dvoupramenný" << numbers;
        QTest::newRow("accessories: company") << "Vázací prostředky" << false << "Firma" << "Strojírny Šumperk a.s."
                                              << numbers;
        QTest::newRow("equipment") << "Zdvihací zařízení" << false << "Firma" << "Strojírny Šumperk a.s." << numbers;
        QTest::newRow("persons: company") << "Osoby" << false << "Firma" << "Strojírny Šumperk a.s." << numbers;
        QTest::newRow("constructions") << "Ocelové konstrukce" << false << "Firma" << "Strojírny Šumperk a.s."
                                       << numbers;
        QTest::newRow("fall protection: type") << "OPPP" << false << "Typ" << "Kompletní postroj" << numbers;
        QTest::newRow("planning of persons: function") << "Osoby" << true << "Funkce" << "Jeřábníci" << numbers;
        QTest::newRow("planning of accessories: type") << "Vázací prostředky" << true << "Typ" << "Čtyřpramenný" << numbers;
    }
    void lists()
    {
        QFETCH(QString, reg);
        QFETCH(bool, planning);
        QFETCH(QString, column);
        QFETCH(QString, name);
        QFETCH(QStringList, gone);
        Database db(QStringLiteral("lists"));
        db.openSqlite(m_dir);
        TDM dm(&db);
        // 999 is the company value the "Vše" choice sets (see tst_companymodes), so rows of every
        // company are listed.
        dm.setSelectedCompany(999);
        app::MainState st(dm);
        st.setRegister(reg);
        // A fixed plan date keeps the planning list independent of the day the test runs; the
        // workbook run below passes the same date as "1.1.2030".
        st.setPlanDate(QDate(2030, 1, 1));
        if (planning)
            st.setPage(app::Page::Planning);
        st.refresh();
        // The planning page and the evidence page keep separate lists, so the row's flag chooses
        // which one is checked.
        Dataset *list = planning ? st.planningList() : st.evidenceList();
        QVERIFY(list && list->isOpen());
        const QMap<QString, QStringList> grid = gridColumns(*list);
        // On failure the message lists every header that was found, to show what the grid has
        // instead.
        QVERIFY2(grid.contains(column), qPrintable(grid.keys().join(" | ")));
        QVERIFY2(grid.value(column).contains(name), qPrintable(grid.value(column).join(" | ")));
        for (const QString &g : gone)
            QVERIFY2(!grid.contains(g), qPrintable(g));

        // the workbook of the same list
        const QString book = m_tmp.filePath(QStringLiteral("list-%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '_').remove(':'));
        // The register's shown name is mapped to its command-line argument by position in the two
        // lists; a name missing from the second list gives index -1, and value(-1) gives an empty
        // string.
        const QString regArg = QStringList{"vp", "zz", "osoby", "ok", "oppp"}.value(
            QStringList{"Vázací prostředky", "Zdvihací zařízení", "Osoby", "Ocelové konstrukce", "OPPP"}.indexOf(reg));
        QStringList args{QStringLiteral("xlsx-list"), m_dir, regArg, QStringLiteral("--out"), book};
        if (planning)
            args << QStringLiteral("--plan") << QStringLiteral("1.1.2030");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The open command is pointed at a path that does not exist.
        env.insert(QStringLiteral("TAVOZZ_OPEN_COMMAND"), QStringLiteral("/neni/prohlizec"));
        // TAVOZZ_CLI is a macro that supplies the path of the command-line program; a nonzero exit
        // code fails the test and shows its error output.
        const Run r = runProcess(QStringLiteral(TAVOZZ_CLI), args, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const xlsx::Workbook wb = xlsx::readWorkbook(book);
        // Only the first sheet of the workbook is searched.
        const xlsx::Sheet &sheet = wb.sheets.front();
        int headerRow = 0, col = 0;
        QStringList titles;
        // Rows and columns are 1-based. The header row is found by the column's title; the break
        // only leaves the inner loop, so the outer loop ends through the !col condition.
        for (int row = 1; row <= sheet.maxRow() && !col; ++row)
            for (int c = 1; c <= sheet.maxCol(); ++c)
                if (wb.displayText(0, row, c) == column) {
                    headerRow = row;
                    col = c;
                    // The whole header row is kept so that the absent titles can be checked
                    // against it.
                    for (int t = 1; t <= sheet.maxCol(); ++t)
                        titles << wb.displayText(0, row, t);
                    break;
                }
        QVERIFY2(col, qPrintable(column));
        for (const QString &g : gone)
            QVERIFY2(!titles.contains(g), qPrintable(titles.join(" | ")));
        QStringList values;
        // Every row below the header, down to the sheet's last row, is read from the found column.
        for (int row = headerRow + 1; row <= sheet.maxRow(); ++row)
            values << wb.displayText(0, row, col);
        QVERIFY2(values.contains(name), qPrintable(values.join(" | ")));
    }

    // The accessories' inspection events name their type.
    void inspectionTypesByName()
    {
        Database db(QStringLiteral("events"));
        db.openSqlite(m_dir);
        TDM dm(&db);
        // The events dataset is opened directly on the data module, with no main state, so its own
        // field setup decides what the grid shows.
        dm.PREH_REV_DAT.open();
        const QMap<QString, QStringList> grid = gridColumns(dm.PREH_REV_DAT);
        const QStringList types = grid.value(QStringLiteral("Typ revize"));
        QVERIFY2(types.contains(QStringLiteral("Pravidelná")) && types.contains(QStringLiteral("Důkladná")),
                 qPrintable(types.join(" | ")));
        // The stored type codes 1 and 3 must not show up as text in the column.
        QVERIFY(!types.contains(QStringLiteral("1")) && !types.contains(QStringLiteral("3")));
    }

    void storedValuesStay()
    {
        Database db(QStringLiteral("stored"));
        db.openSqlite(m_dir);
        TDM dm(&db);
        dm.setSelectedCompany(999);
        app::MainState st(dm);
        st.setRegister(QStringLiteral("Vázací prostředky"));
        st.refresh();
        Dataset *list = st.evidenceList();
        // locate() makes PORADI 1 the current row; the field reads that follow take their values
        // from that row.
        QVERIFY(list->locate(QStringLiteral("PORADI"), 1));
        // The same field gives the stored code 2 through asInteger and the type's name through
        // displayText.
        QCOMPARE(list->field(QStringLiteral("TYP"))->asInteger(), 2);
        QCOMPARE(list->field(QStringLiteral("TYP"))->displayText(), QStringLiteral("Dvoupramenný"));
        QCOMPARE(list->field(QStringLiteral("Firma_1"))->asInteger(), 1);
        // The table itself still holds the code, read with SQL that bypasses the dataset.
        QCOMPARE(db.scalar(QStringLiteral("select TYP from basic where PORADI = 1")).toInt(), 2);
    }
};

QTEST_MAIN(TstCodeNames)
#include "tst_codenames.moc"
