#pragma once
// The person form "Lidé": the person's own fields and one row for every
// function of the catalogue that the program offers, with its certificate,
// last and next training and last and next medical check with their intervals.
// The certificate dialog "PRŮKAZ" edits the certificate of one function row.
#include "databinding.h"
#include "datamodule.h"
#include "personrules.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace tz::per {

class TFPrukaz : public QDialog
{
    Q_OBJECT
public:
    TFPrukaz(const Certificate &c, QWidget *parent = nullptr);
    // The certificate as the edits hold it (dates already checked by Zavrit).
    Certificate certificate() const { return m_cert; }
    // "Zavřít": takes the edits; a date that is not a date keeps the dialog open.
    void ZavritClick();

    QLineEdit *cisloEdit() const { return m_cislo; }
    QLineEdit *datumEdit() const { return m_datum; }
    QLineEdit *rozsahEdit() const { return m_rozsah; }
    QLineEdit *platnostEdit() const { return m_platnost; }

private:
    Certificate m_cert;
    QLineEdit *m_cislo, *m_datum, *m_rozsah, *m_platnost;
};

class TfLide : public QDialog
{
    Q_OBJECT
public:
    // Edits the current row of dm.LBasicView (inserted for a new person).
    TfLide(tz::db::TDM &dm, QWidget *parent = nullptr);

    struct Row
    {
        FunctionDef def;
        QCheckBox *chb = nullptr;
        QWidget *panel = nullptr;           // P n
        QWidget *p1 = nullptr, *p2 = nullptr, *p3 = nullptr;
        QLineEdit *prukaz = nullptr;        // MEPrukaz n
        QLineEdit *pSkol = nullptr;         // last training
        QLineEdit *dSkol = nullptr;         // next training
        QSpinBox *iSkol = nullptr;          // training interval (0 = empty)
        QLineEdit *pProh = nullptr;         // last check
        QLineEdit *dProh = nullptr;         // next check
        QSpinBox *iProh = nullptr;          // check interval (0 = empty)
        Certificate cert;                   // the certificate's other fields
        QDate rememberedSkol, rememberedProh;
    };

    // Shows the person's function rows.
    void ZobrazFunkce();
    // Checking a function shows its row, unchecking hides it.
    void ChB1Click(int n);
    // Entering and leaving the last-date edits of row n (0-based).
    void MEPSkolEnter(int n);
    void MEPSkolExit(int n);
    void MEPProhEnter(int n);
    void MEPProhExit(int n);
    // Leaving the birth number: the birth date when none is given.
    void DBEdit5Exit();
    // The certificate of row n in its dialog.
    void PrukazDetail(int n);
    // "OK": stores the person and the function rows; false when refused.
    bool SpeedButton1Click();
    // "Zrušit": discards the person's pending changes, stores nothing.
    void SpeedButton2Click();

    int rowCount() const { return m_rows.size(); }
    Row &row(int n) { return m_rows[n]; }
    int rowOf(const QString &druh) const;
    // Person field edits by field name.
    QWidget *fieldWidget(const QString &field) const { return m_binder.widgetOf(field); }

protected:
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool readDate(QLineEdit *e, const QString &caption, QDate *out);
    bool collectRows(QVector<FunctionRow> *held);

    tz::db::TDM &m_dm;
    tz::db::Dataset *m_ds;
    tz::gui::FieldBinder m_binder;
    QVector<Row> m_rows;
    bool m_closing = false;
};

// Registers the person form with the record forms of the main window.
void registerPersonForms();

} // namespace tz::per
