#pragma once
// What the item cards of the registers share: the fields they watch (leaving
// a field stores its value into the row and runs what follows it, Ctrl+Delete
// empties a date), "Zrušit" (asked first, then the card closes without
// watching its fields any more), and the grid of an item's inspections.
#include <QAbstractItemView>
#include <QDialog>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QTableView;

namespace tz::gui {

// The grid of an item's inspections (and of its parts) as the cards show it:
// whole rows chosen (`mode` how many), nothing edited in place, no row
// numbers, the last column taking the rest of the width.
QTableView *makeInspectionGrid(QAbstractItemModel *model, const QString &name,
                               QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection);

class RecordCard : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // How a card watches its fields.
    struct FieldWatch
    {
        bool entering = false;               // entering a field is reported too (fieldEntered)
        bool queued = true;                  // leaving is handled once the focus has moved on
        bool popupIsLeaving = false;         // a popup taking the focus (a combo box's list) leaves the field
        bool windowIsLeaving = true;         // another window taking the focus leaves the field
        bool boundOnly = true;               // only widgets bound to a field are watched
        bool clearDates = true;              // Ctrl+Delete empties a date field
    };
    void setFieldWatch(const FieldWatch &watch) { m_watch = watch; }
    // Watches a field's widget (and the edit of a combo box, which stands for the box).
    void watchField(QWidget *w);
    // The field a widget is bound to (empty: none).
    virtual QString watchedField(QWidget *w) const = 0;
    // Whether a field holds a date (Ctrl+Delete empties it).
    virtual bool isDateField(const QString &field) const;
    virtual void fieldEntered(QWidget *w);
    virtual void fieldLeft(QWidget *w);
    bool eventFilter(QObject *o, QEvent *e) override;

    // While the card closes (its OK or Zrušit runs), its fields are not watched.
    bool closing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }

    // "Zrušit": `question` is asked first (cancelConfirmed: nothing is asked
    // when it gives no text); false when the user stays on the card. Else the
    // card closes: `discard` drops what the card stored or changed, and the
    // card ends with result 2.
    bool cancelCard(const std::function<QString()> &question, const std::function<void()> &discard);
    // The card's "Zrušit"; closing the window runs it while the card is not closing.
    virtual void cancelClick() = 0;
    void reject() override;

private:
    FieldWatch m_watch;
    bool m_closing = false;
};

} // namespace tz::gui
