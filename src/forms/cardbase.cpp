/*
 * Base behaviour of the record cards. An event filter on the watched widgets turns focus changes
 * into fieldEntered/fieldLeft calls and turns Ctrl+Delete into clearing a date, all steered by the
 * FieldWatch flags. cancelCard and reject route closing through the card's cancel logic. They set
 * m_closing, so focus changes while the card closes are ignored. Subclasses supply watchedField
 * and cancelClick and may override the other hooks.
 */
#include "cardbase.h"
#include "prompts.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

namespace tz::gui {

QTableView *makeInspectionGrid(QAbstractItemModel *model, const QString &name, QAbstractItemView::SelectionMode mode)
{
    auto *g = new QTableView;
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(mode);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void RecordCard::watchField(QWidget *w)
{
    // An editable combo box gives focus to its line edit, so the filter goes on that edit as well.
    w->installEventFilter(this);
    if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
        c->lineEdit()->installEventFilter(this);
}

bool RecordCard::isDateField(const QString &) const
{
    return false;
}

void RecordCard::fieldEntered(QWidget *) {}

void RecordCard::fieldLeft(QWidget *) {}

bool RecordCard::eventFilter(QObject *o, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(o);
    // Maps the inner edit to its combo box, so watchedField and the hooks see the bound widget.
    if (w && qobject_cast<QLineEdit *>(w) && w->parentWidget() && qobject_cast<QComboBox *>(w->parentWidget()))
        w = w->parentWidget();   // the edit of a combo box stands for the box
    // With boundOnly set, widgets not bound to any field pass through untouched.
    if (!w || (m_watch.boundOnly && watchedField(w).isEmpty()))
        return QDialog::eventFilter(o, e);
    if (m_watch.clearDates && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier) && isDateField(watchedField(w))) {
            // Ctrl+Delete empties a date
            if (auto *le = qobject_cast<QLineEdit *>(w))
                le->clear();
            // The key is consumed even when the widget is not a line edit, so it never reaches the
            // widget.
            return true;
        }
    }
    const bool in = e->type() == QEvent::FocusIn;
    // While the card is closing, no focus change reaches the hooks.
    if ((in || e->type() == QEvent::FocusOut) && !m_closing) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        // a popup of the same combo box or another window need not be leaving the field
        const bool leaves = (reason != Qt::PopupFocusReason || m_watch.popupIsLeaving)
                            && (reason != Qt::ActiveWindowFocusReason || m_watch.windowIsLeaving);
        if (leaves) {
            if (in) {
                if (m_watch.entering)
                    fieldEntered(w);
            } else if (m_watch.queued) {
                // The QPointer skips the call if the widget was deleted before the queued call
                // runs after the focus has moved.
                QMetaObject::invokeMethod(this, [this, w = QPointer<QWidget>(w)] {
                    if (w)
                        fieldLeft(w);
                }, Qt::QueuedConnection);
            } else {
                fieldLeft(w);
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

bool RecordCard::cancelCard(const std::function<QString()> &question, const std::function<void()> &discard)
{
    // Returns false when the user chooses to stay on the card.
    if (!cancelConfirmed(this, question))
        return false;   // back to the card
    // Set before discard runs, so focus changes caused by discarding or closing do not call
    // fieldLeft.
    m_closing = true;
    if (discard)
        discard();
    done(2);
    return true;
}

void RecordCard::reject()
{
    // Escape or the window's close button goes through the card's cancel logic first. Only once
    // the card is closing does QDialog's reject run.
    if (!m_closing)
        cancelClick();
    else
        QDialog::reject();
}

} // namespace tz::gui
