// Prints how many pages per second a list report is composed at (and written
// to PDF, text and RTF), and the peak memory of the process. The number of
// rows is the first argument (10,000 when none is given):
//     bench_report_compose 100000
#include "exporter.h"
#include "sestava.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

using namespace tz::rep;

namespace {

int kRows = 10000;

// Builds one comma-separated element line: the tag, kind, reference, left, width, layout and
// quoted text fill the seven markers in order around fixed fields; the text goes in last, so no
// later arg call can replace a marker inside it.
QString textEl(const QString &tag, int kind, const QString &ref, int left, int width, const QString &text = {},
               int layout = 0)
{
    return QStringLiteral("%1,%2,%3,%4,2,%5,15,Arial,9,0,0,%6,0,238,\"%7\",0,0,0,\"\",0,\"\"")
        .arg(tag)
        .arg(kind)
        .arg(ref)
        .arg(left)
        .arg(width)
        .arg(layout)
        .arg(text);
}

// The shape of the overview lists: a title, column heads on every page, one
// line per record with a separator, a page footer with the page number, a count.
QStringList listDefinition()
{
    QStringList l = {QStringLiteral("I,0,\"Přehled\""),
                     QStringLiteral("I,1,7,51,8"),
                     QStringLiteral("I,2,1,826,1169,50,50,60,60,1,0"),
                     QStringLiteral("I,3,0,1,40,0"),
                     QStringLiteral("I,3,1,1,25,0"),
                     QStringLiteral("I,3,2,1,19,0"),
                     QStringLiteral("I,3,3,1,25,0"),
                     QStringLiteral("I,3,4,1,25,0"),
                     QStringLiteral("F,0,Pocet,\"Počet\",0,\"0\",0,\"IIF(ISNULL(#EVID_C),0,1)\",2,6,0,0"),
                     textEl("Z", 1, "0", 0, 600, QStringLiteral("Přehled vázacích prostředků")),
                     textEl("K", 1, "0", 0, 150, QStringLiteral("Počet položek:")),
                     textEl("K", 6, "Pocet", 150, 80),
                     textEl("P", 5, "3", 869, 150, QStringLiteral("Strana %d"), 1),
                     textEl("P", 5, "4", 1019, 50, QStringLiteral(" z %d")),
                     QStringLiteral("T,7,0,0,18,1069,0,,1,8,0,2,15,1,\"\",,,,\"\",0,\"\"")};
    // The six columns of a record; each gets a column head ("H") and a record element ("T") at the
    // same left and width, and only the date column's record element takes layout 2.
    const char *fields[] = {"FIRMA", "D", "POPIS", "OZNACENI", "EVID_C", "DAT_PLAN_1"};
    // Each left is the previous left plus its width plus 5, e.g. 0 + 230 + 5 = 235, then 235 + 110
    // + 5 = 350.
    const int lefts[] = {0, 235, 350, 555, 790, 905};
    const int widths[] = {230, 110, 200, 230, 110, 80};
    for (int i = 0; i < 6; ++i) {
        l << textEl("H", 3, QString::fromLatin1(fields[i]), lefts[i], widths[i]);
        l << textEl("T", 2, QString::fromLatin1(fields[i]), lefts[i], widths[i], {}, i == 5 ? 2 : 0);
    }
    return l;
}

// Fills kRows rows in the column order declared here, which addRow must follow: FIRMA cycles
// through 17 names, OZNACENI through 50, EVID_C is zero-padded to five digits (row 42 gives
// "R-00042"), and the date steps through 365 days from the start day.
MemoryDataSource listData()
{
    using C = MemoryDataSource::Column;
    MemoryDataSource s({C{QStringLiteral("FIRMA")}, C{QStringLiteral("D")}, C{QStringLiteral("POPIS")},
                        C{QStringLiteral("OZNACENI")}, C{QStringLiteral("EVID_C")},
                        C{QStringLiteral("DAT_PLAN_1"), SourceFieldType::Date}});
    const QDate day(2027, 1, 1);
    for (int i = 0; i < kRows; ++i)
        s.addRow({QStringLiteral("Strojírny Šumperk a.s. %1").arg(i % 17), QStringLiteral("Řetězy"),
                  QStringLiteral("Dvoupramenný řetěz"), QStringLiteral("ŘV 2-10-%1").arg(i % 50),
                  QStringLiteral("R-%1").arg(i, 5, 10, QLatin1Char('0')), day.addDays(i % 365)});
    return s;
}

// ru_maxrss is the peak so far, not current use; main divides it by 1024 to print megabytes.
long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;   // kilobytes on Linux
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the offscreen platform is chosen, but a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A non-numeric argument converts to 0, which std::max turns into one row.
    if (argc > 1)
        kRows = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    QTextStream out(stdout);
    setMessageHandler([&out](MessageKind, const QString &c, const QString &t) {
        out << c << ": " << t << "\n";
        return false;
    });
    MemoryDataSource src = listData();
    // The first figure is the peak after the data source was built, so the final figure shows what
    // composing and export added.
    out << "list report over " << kRows << " rows, memory before composing: " << peakKilobytes() / 1024 << " MB\n";

    TSestava rep;
    rep.IsStored = true;
    rep.Predloha = listDefinition();
    // The report keeps only the address of src, so src must live until the last export.
    rep.dataSource = &src;

    constexpr int runs = 3;
    double best = 1e300;
    int pages = 0;
    // Composition runs three times and keeps the fastest; a failed run ends the program with 1,
    // and the page count is the last run's.
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        if (rep.run() != seOK)
            return 1;
        best = std::min(best, t.nsecsElapsed() / 1e9);
        pages = rep.pages.pageCount();
    }
    out << "composition:  " << pages << " pages in " << QString::number(best * 1000, 'f', 1) << " ms = "
        << QString::number(pages / best, 'f', 1) << " pages/s, " << QString::number(kRows / best, 'f', 0)
        << " records/s (best of " << runs << ")\n";

    QTemporaryDir dir;
    // Each format is written once from the pages of the last composition into the temporary
    // directory, which is removed on exit; a failed write prints its reason and returns 1.
    for (const char *format : {"pdf", "txt", "rtf"}) {
        std::unique_ptr<Exporter> ex = createExporter(QString::fromLatin1(format));
        QElapsedTimer t;
        t.start();
        QString why;
        if (!ex->write(rep.pages, dir.filePath(QStringLiteral("list.") + QString::fromLatin1(format)), {}, &why)) {
            out << why << "\n";
            return 1;
        }
        const double s = t.nsecsElapsed() / 1e9;
        out << "export " << format << ":   " << QString::number(s * 1000, 'f', 1) << " ms = "
            << QString::number(pages / s, 'f', 1) << " pages/s\n";
    }
    out << "peak memory (ru_maxrss): " << peakKilobytes() / 1024 << " MB\n";
    return 0;
}
