#pragma once
// The evidence card of a steel construction ("Ocelové konstrukce"): the row of
// ok_basic the main window has inserted or positioned in OKBasicView. The card
// stores what is typed; the planning view lists the due dates.
#include "constructionrules.h"
#include "databinding.h"
#include "datamodule.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGridLayout;
class QPlainTextEdit;
class QPushButton;

namespace tz::gui {
class TFPoznamka;
}

namespace tz::ok {

class TFKonstrukce : public QDialog
{
    Q_OBJECT
public:
    TFKonstrukce(tz::db::TDM &dm, QWidget *parent = nullptr);

    // Handlers.
    void OkbtnClick();         // stores the row, result 1
    void CancelbtnClick();     // drops the changes (a new construction entirely), result 2
    void PoznamkyClick();      // the note window on the construction's own note
    void TiskClick(bool preview);   // "Tisk evid. karty", "Náhled tisku"

    QWidget *fieldWidget(const QString &field) const { return m_binder.widgetOf(field); }
    QComboBox *personCombo(const QString &field) const;
    QPlainTextEdit *noteEdit() const { return m_note; }
    bool isNew() const { return m_openedNew; }

    // Opens the note window modally; tests may replace it.
    std::function<int(tz::gui::TFPoznamka &)> execNote;

protected:
    void reject() override;

private:
    QWidget *buildGroup(Group g, const QString &title, int columns);
    QWidget *buildSchedules();
    QWidget *addField(QGridLayout *g, int row, int col, const ConstructionField &f);
    void loadPersons();
    void loadCranes();
    std::pair<int, int> companyRange() const;   // the companies shown in the main window
    bool commitAll();

    tz::db::TDM &m_dm;
    tz::db::Dataset &m_ds;
    tz::gui::FieldBinder m_binder;
    QVector<std::pair<QString, QComboBox *>> m_persons;
    QVector<QComboBox *> m_cranes;
    QPlainTextEdit *m_note = nullptr;
    bool m_openedNew = false;
    bool m_closing = false;
};

// Registers the card under its form class name "TFKonstrukce", and the
// fall-protection cards under theirs.
void registerStructureForms();

} // namespace tz::ok
