#pragma once
// Results of a mass inspection: the accessories of the due list in one table
// (TFHromRev), the result of one row chosen in TZadejFrm.
#include "datamodule.h"
#include "massinspection.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QTableWidget;
class QPushButton;

namespace tz::acc {

// "Výsledek revize": the type and the result of one row.
class TZadejFrm : public QDialog
{
    Q_OBJECT
public:
    TZadejFrm(const QString &type, const QString &result, QWidget *parent = nullptr);
    QString type() const;    // "1" or "3"
    QString result() const;  // one of massResults()
    void choose(const QString &type, const QString &result);

private:
    QButtonGroup *m_typ;
    QButtonGroup *m_vysledek;
};

class TFHromRev : public QDialog
{
    Q_OBJECT
public:
    // Grid columns; the last two are hidden.
    enum Column {
        ColTyp,
        ColPopis,
        ColOznaceni,
        ColEvid,
        ColVyrC,
        ColKontrola,   // the check due ("pravidelná" / "důkladná")
        ColTermin,     // its next date
        ColTypRev,
        ColVysledek,
        ColPoradi,
        ColDruh,
        ColumnCount
    };

    explicit TFHromRev(tz::db::TDM &dm, QWidget *parent = nullptr);

    // Fills the grid from a due list (PlanRev): one row per accessory that
    // passes its filter, with the check due and its date, that check proposed
    // as the type, and the result "Vyhověl"; the grid is sized to the list
    // (one empty row for an empty list).
    void fill(tz::db::Dataset &plan);
    // The rows of the grid that hold an accessory, with their type and result.
    QVector<MassRow> rows() const;

    // Handlers.
    void StringGrid1DblClick();   // also the key O: the result of the current row
    void SmazatRadekClick();      // removes the current row and its accessory
    void UlozitClick();           // records the results (result 1)
    void ZavritClick();           // closes without recording (result 2)

    const MassOutcome &outcome() const { return m_outcome; }
    QTableWidget *grid() const { return m_grid; }
    QLineEdit *dateEdit() const { return m_date; }
    QLineEdit *firmaEdit() const { return m_firma; }
    QLineEdit *provedlEdit() const { return m_provedl; }
    QPushButton *button(const QString &name) const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void reject() override;

private:
    void setRow(int row, const QStringList &texts);
    void fitColumns();
    bool focusProblem(QLineEdit *edit, const QString &problem);

    tz::db::TDM &m_dm;
    QLineEdit *m_date, *m_firma, *m_provedl;
    QTableWidget *m_grid;
    MassOutcome m_outcome;
    bool m_changed = false;
    bool m_closing = false;
};

} // namespace tz::acc
