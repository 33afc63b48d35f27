#include "protocolsbycompany.h"

#include "dates.h"
#include "folders.h"
#include "sheettemplate.h"
#include "spreadsheet.h"

using tz::db::Dataset;
using tz::db::FieldType;

namespace tz::acc {

namespace {

QString text(const Dataset &ds, const char *field)
{
    return ds.value(QString::fromLatin1(field)).toString().trimmed();
}

// The value of a field as a cell: texts stay texts, numbers numbers, dates dates.
xlsx::CellValue cellOf(const tz::db::Field &f)
{
    const QVariant v = f.value();
    if (v.isNull())
        return xlsx::CellValue::empty();
    switch (f.type()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float:
        return xlsx::CellValue::fromNumber(v.toDouble());
    case FieldType::Date:
        return xlsx::CellValue::fromDate(v.toDate(), QStringLiteral("d.m.yyyy"));
    case FieldType::Boolean:
        return xlsx::CellValue::fromText(v.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne"));
    default:
        return xlsx::CellValue::fromText(f.asString());
    }
}

} // namespace

QVector<CompanyEntry> protocolCompanies(tz::db::TDM &dm)
{
    Dataset q(dm.db(), QStringLiteral("ProtFirmy"));
    q.setSql(QStringLiteral("Select *  from firmy"));
    q.open();
    QVector<CompanyEntry> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.value(QStringLiteral("PCFir")).toInt(), text(q, "Firma")});
    return out;
}

QList<QDate> inspectionDates(tz::db::TDM &dm, int pcfir)
{
    Dataset q(dm.db(), QStringLiteral("ProtDatum"));
    q.setSql(QStringList{"Select distinct datum from revize, Basic",
                         "where basic.firma=:firma and basic.druh='R'",
                         "and revize.poradi=basic.poradi and revize.druh=basic.druh and datum is not null",
                         "order by datum"});
    q.setParam(QStringLiteral("firma"), pcfir);
    q.open();
    QList<QDate> out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldAt(0)->asDate();
    return out;
}

void openProtocolRows(tz::db::TDM &dm, int pcfir, const QDate &day)
{
    dm.Basic_rov.close();
    dm.Basic_rov.setParam(QStringLiteral("_firma"), pcfir);
    dm.Basic_rov.setParam(QStringLiteral("_datum"), day);
    dm.Basic_rov.open();
}

QStringList inspectionTypes(Dataset &rows)
{
    QStringList out;
    if (!rows.isOpen())
        return out;
    const int n = rows.recordCount();
    const tz::db::Field *f = rows.findField(QStringLiteral("TYPREVIZE"));
    for (int i = 0; i < n; ++i)
        out << (f ? rows.rowValue(i, f->column()).toString().trimmed() : QString());
    return out;
}

QVector<int> protocolRows(ProtocolButton button, const QStringList &types, int current, bool fromStart)
{
    QVector<int> out;
    if (current < 0 || current >= types.size())
        return out;
    if (button == ProtocolButton::Current)
        return {current};
    for (int i = fromStart ? 0 : current; i < types.size(); ++i) {
        const QString &t = types[i];
        const bool take = button == ProtocolButton::All || (button == ProtocolButton::Regular && t == QLatin1String("1"))
            || ((button == ProtocolButton::Thorough || button == ProtocolButton::Ndt) && t == QLatin1String("3"));
        if (take)
            out << i;
    }
    return out;
}

QString protocolReportFile(ProtocolButton button, const QString &typRevize)
{
    switch (button) {
    case ProtocolButton::Regular: return QStringLiteral("revprot1.pts");
    case ProtocolButton::Thorough: return QStringLiteral("revprot2.pts");
    case ProtocolButton::Ndt: return QStringLiteral("revprot3.pts");
    case ProtocolButton::All:
    case ProtocolButton::Current: break;
    }
    return typRevize.trimmed() == QLatin1String("1") ? QStringLiteral("revprot1.pts") : QStringLiteral("revprot2.pts");
}

QString protocolPictureName(int typ, const QString &jakTrida)
{
    static const char *const base[] = {"I1", "I2", "I3", "I4", "In", "IV1", "IV2", "Ij", "IL"};
    if (typ < 1 || typ > 9)
        return {};
    const QString c = jakTrida.trimmed();
    const QString suffix = c == QLatin1String("8") ? QString() : c == QLatin1String("8S") ? QStringLiteral("v") : QStringLiteral("24");
    return QString::fromLatin1(base[typ - 1]) + suffix;
}

QStringList companyProtocolParameters(const QString &companyName, const QString &orgName, const QString &orgAddress,
                                      const QString &orgTown)
{
    return {companyName.trimmed().isEmpty() ? orgName : companyName, orgName, orgAddress, orgTown};
}

void fillSummaryProtocol(tz::ExportDoExcelu &sheet, const tz::TemplateDescription &desc, Dataset &rows,
                         const QString &companyName, const QDate &day)
{
    const QString head = QStringLiteral("souhprot");
    placeValue(sheet, desc, head, QStringLiteral("firma"), xlsx::CellValue::fromText(companyName));
    placeValue(sheet, desc, head, QStringLiteral("datum"), xlsx::CellValue::fromText(tz::formatDate(day)));
    std::vector<DescribedRecord> records;
    if (rows.isOpen()) {
        for (rows.first(); !rows.eof(); rows.next()) {
            DescribedRecord rec;
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const tz::db::Field *f = rows.fieldAt(i);
                if (f->type() == FieldType::Graphic || f->type() == FieldType::Blob)
                    continue;
                rec[f->name().toLower()] = cellOf(*f);
            }
            records.push_back(std::move(rec));
        }
        rows.first();
    }
    writeDescribedLines(sheet, desc, records);
}

void summaryProtocol(tz::ExportDoExcelu &sheet, const QString &programFolder, tz::db::TDM &dm,
                     const QString &companyName, const QDate &day)
{
    const TemplateDescription desc = installedDescription(programFolder, kSummaryTemplate);
    sheet.setProgramFolder(programFolder);
    sheet.Connect();
    sheet.OpenWorkbook(kSummaryTemplate);
    fillSummaryProtocol(sheet, desc, dm.Basic_rov, companyName, day);
    sheet.Show();
    sheet.Release();
}

void fillPartnerCounts(tz::ExportDoExcelu &sheet, tz::db::TDM &dm)
{
    static const char *const titles[] = {"PCFIR", "Firma", "PSC", "R", "L", "S", "X", "J", "T"};
    for (int c = 0; c < 9; ++c)
        sheet.SetCell(1, c + 1, xlsx::CellValue::fromText(QString::fromLatin1(titles[c])));
    const QString kinds = QStringLiteral("RLSXJT");
    Dataset &firms = dm.RovPrehFirmy;
    firms.close();
    firms.open();
    int row = 2;
    for (firms.first(); !firms.eof(); firms.next(), ++row) {
        sheet.SetCell(row, 1, xlsx::CellValue::fromNumber(firms.value(QStringLiteral("PcFir")).toDouble()));
        sheet.SetCell(row, 2, xlsx::CellValue::fromText(text(firms, "Firma")));
        sheet.SetCell(row, 3, xlsx::CellValue::fromText(text(firms, "PSC")));
        Dataset &counts = dm.RovPreh;
        counts.close();
        counts.setParam(QStringLiteral("pcfir"), firms.value(QStringLiteral("PcFir")));
        counts.open();
        for (counts.first(); !counts.eof(); counts.next()) {
            const int k = kinds.indexOf(text(counts, "DRUH"));
            const QString druh = text(counts, "DRUH");
            if (druh.size() != 1 || k < 0)
                continue;
            sheet.SetCell(row, 4 + k, xlsx::CellValue::fromNumber(counts.value(QStringLiteral("POCET")).toDouble()));
        }
    }
    firms.first();
}

void partnerCounts(tz::ExportDoExcelu &sheet, tz::db::TDM &dm)
{
    sheet.Connect();
    sheet.OpenWorkbook(QString());
    fillPartnerCounts(sheet, dm);
    sheet.AutofitColumns();
    sheet.Show();
    sheet.Release();
}

void openInspectionHistory(tz::db::TDM &dm)
{
    const int c = dm.selectedCompany();
    const int from = c >= 1 && c <= 998 ? c : 0;
    const int to = c >= 1 && c <= 998 ? c : 999;
    dm.HistRev.close();
    dm.PREH_REV_DAT.close();
    for (Dataset *d : {&dm.PREH_REV_DAT, &dm.HistRev}) {
        d->setParam(QStringLiteral("firm1"), from);
        d->setParam(QStringLiteral("firm2"), to);
    }
    dm.PREH_REV_DAT.open();
    dm.HistRev.open();
}

QStringList historyParameters(tz::db::TDM &dm)
{
    Dataset &ev = dm.PREH_REV_DAT;
    QStringList p;
    if (ev.isOpen() && ev.recNo() >= 0) {
        const QVariant d = ev.value(QStringLiteral("datum"));
        p << (d.isNull() ? QString() : tz::formatDate(d.toDate())) << text(ev, "typrevize") << text(ev, "provedl")
          << text(ev, "firma");
    } else {
        p << QString() << QString() << QString() << QString();
    }
    p << dm.companyText();
    return p;
}

} // namespace tz::acc
