#pragma once
// The cards of fall-protection equipment: one form for personal items
// ("TFPostroje") and securing systems ("TFJistici"), the differences taken
// from fallProtectionForm(); the inspection history "Průběh revizních
// zkoušek" and the part of a securing system "Prvek jistícího systému".
#include "newitem.h"
#include "databinding.h"
#include "datamodule.h"
#include "fallprotection.h"
#include "pictures.h"
#include "cardbase.h"

#include <QDialog>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tz::gui {
class DatasetModel;
class TFPoznamka;
}

namespace tz::ok {

// "Průběh revizních zkoušek": the inspections of the card's item (PrubehRevOP).
class TFPrubehOP : public QDialog
{
    Q_OBJECT
public:
    TFPrubehOP(tz::db::TDM &dm, QWidget *parent = nullptr);
    void NovaRevizeClick();
    void OdstranitClick();      // asks "Opravdu zrušit?"
    void OkClick();             // stores the shown inspection, result 1
    void ZrusitClick();         // drops its changes, result 2
    void TiskProtokoluClick(bool preview);   // the protocol of the chosen inspection
    QWidget *fieldWidget(const QString &field) const { return m_binder.widgetOf(field); }

protected:
    void reject() override;

private:
    void rowChosen(int row);
    tz::db::TDM &m_dm;
    tz::db::Dataset &m_ds;
    tz::gui::FieldBinder m_binder;
    tz::gui::DatasetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    bool m_closing = false;
};

// "Prvek jistícího systému": one part, result 1 (OK) or 2 (Zrušit).
class TFJS_Cast : public QDialog
{
    Q_OBJECT
public:
    TFJS_Cast(tz::db::Dataset &parts, QWidget *parent = nullptr);
    QWidget *fieldWidget(const QString &field) const { return m_binder.widgetOf(field); }
    void OkClick();
    void ZrusitClick();

private:
    tz::gui::FieldBinder m_binder;
};

class TFOchrana : public tz::gui::RecordCard
{
    Q_OBJECT
public:
    TFOchrana(tz::db::TDM &dm, QWidget *parent = nullptr);
    ~TFOchrana() override;

    void OkbtnClick();
    void CancelbtnClick();
    void PoslExit();            // leaving "Poslední": an inspection is recorded
    void PrubehClick();         // "Průběh revizí"
    void PoznamkyClick();       // the note window on this item's note
    void SetClick();            // "SET   >>"
    void ZpetClick();           // "Zpět"
    void PridatCastClick();     // parts of a securing system
    void UpravitCastClick();
    void OdstranitCastClick();  // at once, without a question
    void ZmenitObrazekClick(const QString &file = {});   // the item's own picture
    void VratitObrazekClick();                           // back to the standard picture
    void TiskClick(bool preview);   // "Tisk evid. karty", "Náhled tisku"
    void TiskSetuClick();           // "Tisk karty setu", always previewed

    const FallProtectionForm &form() const { return m_form; }
    QWidget *fieldWidget(const QString &field) const { return m_binder.widgetOf(field); }
    QPlainTextEdit *noteEdit() const { return m_note; }
    QPushButton *setButton() const { return m_setButton; }
    QTabWidget *pages() const { return m_pages; }
    QTableView *setGrid() const { return m_setGrid; }
    QTableView *partsGrid() const { return m_partsGrid; }
    QString pictureName() const { return m_pictureName; }
    tz::gui::CardPicture *picture() const { return m_picture; }
    // Leaves a field as the user does.
    void leaveField(const QString &field);

    // Modal windows; tests may answer them.
    std::function<int(tz::gui::TFPoznamka &)> execNote;
    std::function<int(TFPrubehOP &)> execHistory;
    std::function<int(TFJS_Cast &)> execPart;

protected:
    QString watchedField(QWidget *w) const override { return m_binder.fieldOf(w); }
    void fieldLeft(QWidget *w) override;
    void cancelClick() override { CancelbtnClick(); }

private:
    QWidget *buildIdentification();
    QWidget *buildSetPage();
    QWidget *addField(QGridLayout *g, int row, int col, const QString &label, const QString &field, QWidget *w = nullptr);
    bool commitAll();
    bool storeNew();            // a new item stored and edited on
    void refreshSetButton();
    void showPicture();
    void runHistory();
    void runPart(bool adding);

    tz::db::TDM &m_dm;
    tz::db::Dataset &m_ds;
    FallProtectionForm m_form;
    tz::gui::FieldBinder m_binder;
    QVariant m_rememberedLast;
    QTabWidget *m_pages = nullptr;
    tz::gui::CardPicture *m_picture = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_setButton = nullptr;
    QTableView *m_setGrid = nullptr;
    QLabel *m_setNumber = nullptr;
    QTableView *m_partsGrid = nullptr;
    tz::gui::DatasetModel *m_partsModel = nullptr;
    tz::gui::DatasetModel *m_setModel = nullptr;
    std::unique_ptr<tz::db::Dataset> m_set;
    QString m_pictureName;
    bool m_openedNew = false;
    bool m_inExit = false;
    // a new item this card had to store (for an inspection, its history or
    // its parts): a cancel removes it with every row written on it
    tz::db::NewItem m_created{tz::db::Register::FallProtection};
    QString itemName() const;
};

// Registers the card under "TFPostroje" and "TFJistici".
void registerFallProtectionForms();

} // namespace tz::ok
