#pragma once
// Printed summaries of accessory inspections: the protocols of a company's
// chains inspected on one day (TFTiskProt, partner menu "Protokoly"), the
// accessory counts per company (TFRovPreh, "Přehled po firmách") and the
// overview of performed inspections (TFPrehRev, "Historie Revizí").
#include "datamodule.h"
#include "protocolsbycompany.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace tz::gui {
class DatasetModel;
}

namespace tz::acc {

class TFTiskProt : public QDialog
{
    Q_OBJECT
public:
    explicit TFTiskProt(tz::db::TDM &dm, QWidget *parent = nullptr);

    // Handlers.
    void LBFirmyDblClick(int index);    // the company's inspection days
    void LBDatumDblClick(int index);    // its chains inspected that day
    // The protocols a button takes, printed (tag 9) or previewed (tag 10).
    void ProtocolClick(ProtocolButton button, int tag);
    void SouhrnnyClick();               // the summary protocol into a workbook

    // The company and day chosen (pcfir 0 and a null date before the choice).
    int chosenCompany() const { return m_pcfir; }
    QString chosenCompanyName() const { return m_companyName; }
    QDate chosenDay() const { return m_day; }

    QListWidget *companyList() const { return m_firmy; }
    QListWidget *dayList() const { return m_dates; }
    QTableView *grid() const { return m_grid; }
    QCheckBox *fromStart() const { return m_fromStart; }
    QLabel *picture() const { return m_picture; }
    QPushButton *button(const QString &name) const;

private:
    void showPicture();

    tz::db::TDM &m_dm;
    QVector<CompanyEntry> m_companies;
    QList<QDate> m_days;
    int m_pcfir = 0;
    QString m_companyName;
    QDate m_day;
    QListWidget *m_firmy, *m_dates;
    QTableView *m_grid;
    tz::gui::DatasetModel *m_model;
    QCheckBox *m_fromStart;
    QLabel *m_picture;
};

class TFRovPreh : public QDialog
{
    Q_OBJECT
public:
    explicit TFRovPreh(tz::db::TDM &dm, QWidget *parent = nullptr);
    void SeznamDoExceluClick();
    QTableView *companyGrid() const { return m_firms; }
    QTableView *countGrid() const { return m_counts; }

private:
    tz::db::TDM &m_dm;
    QTableView *m_firms, *m_counts;
};

class TFPrehRev : public QDialog
{
    Q_OBJECT
public:
    explicit TFPrehRev(tz::db::TDM &dm, QWidget *parent = nullptr);
    void TiskPrehleduClick();   // previews histrev.pts over the event's accessories
    QTableView *eventGrid() const { return m_events; }
    QTableView *historyGrid() const { return m_hist; }

private:
    tz::db::TDM &m_dm;
    QTableView *m_events, *m_hist;
};

// The windows of the main window's menus, shown modally.
void showProtocolWindow(QWidget *parent, tz::db::TDM &dm);
void showPartnerCounts(QWidget *parent, tz::db::TDM &dm);
void showInspectionHistory(QWidget *parent, tz::db::TDM &dm);

} // namespace tz::acc
