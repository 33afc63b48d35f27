#pragma once
// "Návrh nové předlohy": the steps of the new-definition wizard: the fields
// to place ("Dostupné položky:" -> "Vybrané položky:"), the layout (columns
// for a list, rows for a card, labels, title) and the paper. "&Navrhnout"
// generates the definition (newdefinition.h), "&Ručně" starts an empty one.
#include "newdefinition.h"

#include <QWizard>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace tz::rep::design {

class NewDefinitionWizard : public QWizard {
    Q_OBJECT
public:
    NewDefinitionWizard(const QList<WizardField> &available, const DesignerSettings &settings, const PageSetup &page,
                        const TListFormatu &formats, bool detail, QWidget *parent = nullptr);
    tz::rep::design::WizardOptions chosenOptions() const;   // (QWizard has its own WizardOptions)
    // "&Ručně": an empty definition instead of a generated one.
    bool manual() const { return m_manual; }

    QListWidget *availableList() const { return m_available; }
    QListWidget *chosenList() const { return m_chosen; }
    // ">", ">>", "<", "<<".
    void moveChosen(bool toChosen, bool all);

private:
    QList<WizardField> m_fields;
    bool m_detail;
    bool m_manual = false;
    PageSetup m_page;
    TListFormatu m_formats;
    QListWidget *m_available = nullptr, *m_chosen = nullptr;
    QRadioButton *m_columns = nullptr, *m_rows = nullptr;
    QCheckBox *m_labels = nullptr, *m_labelsAsText = nullptr, *m_byName = nullptr;
    QLineEdit *m_title = nullptr;
    QComboBox *m_format = nullptr, *m_orientation = nullptr;
};

} // namespace tz::rep::design
