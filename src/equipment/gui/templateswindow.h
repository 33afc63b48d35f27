#pragma once
// "Editace revizních  protokolů" (TFProtokoly): the protocol templates of
// equipment inspections on three pages. "Protokol" previews a template as the
// inspection window will offer it and edits its members, "Položky" edits the
// catalogue of checklist items, "Použití" the title and template of each
// inspection kind and equipment kind. Everything is read and stored through
// the template functions of the equipment core.
#include "templates.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;

namespace tz::eq {

class TFProtokoly : public QDialog
{
    Q_OBJECT
public:
    explicit TFProtokoly(tz::db::Database &db, QWidget *parent = nullptr);
    ~TFProtokoly() override;

    // Event handlers.
    void FormShow();                   // everything read, the first template previewed on page "Protokol"
    void ComboBox1CloseUp(int index);  // a template chosen: its preview
    void SpeedButton1Click();          // a new template
    void SpeedButton2Click();          // deleting the current template
    void SpeedButton3Click();          // editing the members of the current template
    void SBPresunClick();              // "Přesuň": the catalogue item marked below added to the template
    void SpeedButton4Click();          // "Odstranit položku"
    void SpeedButton7Click();          // "OK": back to the preview
    void AddBtnClick();                // "Přidat nový" catalogue item
    void DelBtnClick();                // "Odstranit" catalogue item
    void SaveBtnClick();               // "Uložit změny" of the catalogue item
    void CancelBtnClick();             // "Zrušit změny" of the catalogue item
    // Entering an editor of the catalogue item: a standard item is not edited
    // (the message is shown, the editor stays read-only); true when editable.
    bool PoleEnter(QWidget *editor);
    void SpeedButton5Click();          // "Uložit změny" of the assignment row
    void SpeedButton6Click();          // "Zrušit změny" of the assignment row
    void SpeedButton8Click();          // page "Protokol"
    void SpeedButton9Click();          // page "Položky"
    void SpeedButton10Click();         // page "Použití"

    // What the window shows, for tests.
    QStackedWidget *pages() const { return m_pages; }
    QComboBox *templateBox() const { return m_templateBox; }
    int currentTemplateId() const { return m_currentId; }
    bool isEditingMembers() const;
    QWidget *preview() const;          // the drawn preview (its host widget)
    QTableWidget *memberGrid() const { return m_memberGrid; }
    QTableWidget *memberCatalogueGrid() const { return m_pickGrid; }
    QTableWidget *catalogueGrid() const { return m_itemGrid; }
    QTableWidget *assignmentGrid() const { return m_assignGrid; }
    QLineEdit *itemText() const { return m_popis; }
    QLineEdit *itemValueText() const { return m_doplneni; }
    QCheckBox *itemConfirm() const { return m_potvrzovat; }
    QCheckBox *itemValue() const { return m_cislo; }
    QCheckBox *itemFreeText() const { return m_text; }
    QLineEdit *assignmentTitle() const { return m_nadpis; }
    QComboBox *assignmentTemplate() const { return m_sada; }
    QPushButton *button(const QString &name) const;

    // Selection helpers: false when the row is not there.
    bool selectTemplate(int id);
    bool selectCatalogueItem(QTableWidget *grid, int polozka);
    bool selectMember(int polozka);
    bool selectAssignment(int id);
    // Item number of the selected row of a catalogue grid (0: none, or a new item).
    int selectedItem(const QTableWidget *grid) const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void reject() override;

private:
    QWidget *buildTemplatePage();
    QWidget *buildCataloguePage();
    QWidget *buildAssignmentPage();
    void showPage(int page);
    void loadTemplates(int selectId);
    void loadCatalogue();
    void fillItemGrid(QTableWidget *grid, int selectPolozka);
    void loadMembers(int selectPolozka);
    void loadAssignments(int selectId);
    void drawPreview();
    void enterEditing();
    void leaveEditing();
    void setTemplateButtons();
    // catalogue page
    void showItem();
    void setItemPending(bool pending);
    bool itemLocked() const;
    bool storeItem();
    void itemRowChanged(int previousRow);
    // assignment page
    void showAssignment();
    void setAssignmentPending(bool pending);
    bool storeAssignment();
    void assignmentRowChanged(int previousRow);

    tz::db::Database &m_db;
    QVector<ChecklistTemplate> m_templates;
    QVector<CatalogueItem> m_items;
    QVector<TemplateMember> m_members;
    QVector<TemplateAssignment> m_assignments;
    int m_currentId = 0;

    QStackedWidget *m_pages = nullptr;
    QButtonGroup *m_pageButtons = nullptr;
    // page "Protokol"
    QComboBox *m_templateBox = nullptr;
    QStackedWidget *m_area = nullptr;
    QScrollArea *m_preview = nullptr;
    QTableWidget *m_memberGrid = nullptr, *m_pickGrid = nullptr;
    // page "Položky"
    QTableWidget *m_itemGrid = nullptr;
    QLineEdit *m_popis = nullptr, *m_doplneni = nullptr;
    QCheckBox *m_potvrzovat = nullptr, *m_cislo = nullptr, *m_text = nullptr;
    bool m_itemNew = false, m_itemPending = false, m_loadingItem = false;
    int m_itemRow = -1, m_rowBeforeNew = -1;
    // page "Použití"
    QTableWidget *m_assignGrid = nullptr;
    QLineEdit *m_nadpis = nullptr;
    QComboBox *m_sada = nullptr;
    bool m_assignPending = false, m_loadingAssignment = false;
    int m_assignRow = -1;
};

} // namespace tz::eq
