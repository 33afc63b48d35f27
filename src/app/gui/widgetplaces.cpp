/*
 * Writes a text snapshot of the front window to a file every 50 milliseconds. Each snapshot starts
 * with a tick count, then lines for the front window, the focus widget, any popup and the visible
 * top-level windows. These are followed by one "w" line per named visible widget of the front
 * window (name, class, whole and shown screen rectangles, flags, value), list rows as their own
 * "w" lines, and the actions of menu bars and of an open menu. ShownOrder, an application-wide
 * event filter, records the order in which windows appear, so a front window can still be picked
 * when Qt reports no active window. QSaveFile replaces the file as a whole, so a reader never sees
 * half a snapshot.
 */
#include "widgetplaces.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tz::gui {

namespace {

QString rectText(const QRect &r)
{
    // For example, QRect(10, 20, 300, 40) becomes "10 20 300 40".
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QWidget *w)
{
    // The "-" keeps a token in place of an unnamed widget's name, so the space-separated line
    // stays readable.
    return w->objectName().isEmpty() ? QStringLiteral("-") : w->objectName();
}

QString classOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className());
}

QRect screenRect(const QWidget *w)
{
    // Screen position of the widget's top-left corner, paired with its own size.
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The part of a widget its parents do not clip away (a scrolled card's
// viewport, a group box), on the screen.
QRect shownRect(const QWidget *w)
{
    // The rectangle is intersected with each ancestor up to and including its window, and the loop
    // stops early once it is empty. An empty result is written with zero width and height.
    QRect r = screenRect(w);
    for (const QWidget *p = w->parentWidget(); p && !r.isEmpty(); p = p->parentWidget()) {
        r &= screenRect(p);
        if (p->isWindow())
            break;
    }
    return r.isEmpty() ? QRect(r.topLeft(), QSize(0, 0)) : r;
}

bool focusWithin(const QWidget *w)
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

bool takesText(const QWidget *w)
{
    // The 't' flag is set only for enabled, focusable editors: writable line edits, editable combo
    // boxes and spin boxes that are not read-only.
    if (!w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
        return false;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    return false;
}

QString valueOf(const QWidget *w)
{
    // Checkable buttons give "1" or "0"; other widgets give an empty value. Line breaks become
    // spaces, so each value stays on its single line of the file.
    QString v;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        v = e->text();
    else if (auto *c = qobject_cast<const QComboBox *>(w))
        v = c->currentText();
    else if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        v = s->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable())
        v = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    v.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return v;
}

QString line(const QString &name, const QString &cls, const QRect &whole, const QRect &shown, const QString &flags,
             const QString &value)
{
    return QStringLiteral("w %1 %2 %3 %4 %5 %6").arg(name, cls, rectText(whole), rectText(shown), flags, value);
}

// The visible rows of a list, as places of their own: NAME#ROW, the row's
// texts joined by " | " as the value.
void addRows(QStringList &lines, const QAbstractItemView *v)
{
    const QAbstractItemModel *m = v->model();
    if (!m)
        return;
    const QWidget *vp = v->viewport();
    const QRect area(vp->mapToGlobal(QPoint(0, 0)), vp->size());
    // Only the first 200 model rows are looked at. A row's rectangle is the union of its cells'
    // visualRect in viewport coordinates, mapped to the screen, and rows lying wholly outside the
    // viewport are skipped.
    for (int r = 0; r < m->rowCount() && r < 200; ++r) {
        QRect row;
        QStringList texts;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            row |= v->visualRect(i);
            texts << m->data(i).toString().simplified();
        }
        row = QRect(vp->mapToGlobal(row.topLeft()), row.size());
        const QRect shown = row & area;
        if (shown.isEmpty())
            continue;
        // "c" marks the view's current row.
        const QString flags = v->currentIndex().row() == r ? QStringLiteral("c") : QStringLiteral("-");
        lines << line(QStringLiteral("%1#%2").arg(v->objectName()).arg(r), QStringLiteral("row"), row, shown, flags,
                      texts.join(QStringLiteral(" | ")));
    }
}

// The items of a menu bar or an open menu, by their object name (or text).
void addActions(QStringList &lines, const QWidget *w, const QList<QAction *> &actions,
                const std::function<QRect(QAction *)> &geometry)
{
    for (QAction *a : actions) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QRect r = geometry(a);
        if (r.isEmpty())
            continue;
        QString name = a->objectName();
        // Without an object name, the text is used with its '&' marks removed and spaces turned
        // into underscores; for example, "&Soubor dat" becomes "Soubor_dat".
        if (name.isEmpty())
            name = a->text().remove(QLatin1Char('&')).simplified().replace(QLatin1Char(' '), QLatin1Char('_'));
        const QRect g(w->mapToGlobal(r.topLeft()), r.size());
        lines << line(QStringLiteral("menu:") + name, QStringLiteral("action"), g, g,
                      a->isEnabled() ? QStringLiteral("e") : QStringLiteral("-"), a->text().remove(QLatin1Char('&')));
    }
}

// The windows in the order they were shown, the last one on top (with no
// window manager nothing else says which window is in front).
class ShownOrder : public QObject
{
public:
    using QObject::QObject;
    // QPointer entries become null when their window is destroyed; windowInFront skips those.
    QList<QPointer<QWidget>> windows;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            // A window shown again moves to the end of the list, so the last one shown is taken as
            // the front. Popups and tooltips are not counted as windows.
            if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
                windows.removeAll(QPointer<QWidget>(w));
                windows << w;
            }
        }
        // The filter only watches and never consumes the event.
        return false;
    }
};

QWidget *windowInFront(const ShownOrder &order)
{
    // Order of preference: the active modal window, then the active window, then the visible
    // window shown last.
    if (QWidget *m = QApplication::activeModalWidget())
        return m;
    if (QWidget *a = QApplication::activeWindow())
        return a;
    for (auto it = order.windows.crbegin(); it != order.windows.crend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

QByteArray describe(quint64 tick, const ShownOrder &order)
{
    // The tick lets a reader tell one snapshot from the next even when nothing else changed.
    QStringList lines{QStringLiteral("tick %1").arg(tick)};
    QWidget *win = windowInFront(order);
    if (win)
        lines << QStringLiteral("window %1 %2 %3 %4 %5 %6")
                     .arg(nameOf(win), classOf(win), rectText(screenRect(win)))
                     .arg(win->winId())
                     .arg(QApplication::activeWindow() == win ? 1 : 0)
                     .arg(win->windowTitle());
    if (QWidget *f = QApplication::focusWidget())
        lines << QStringLiteral("focus %1 %2").arg(nameOf(f), classOf(f));
    QWidget *popup = QApplication::activePopupWidget();
    if (popup)
        lines << QStringLiteral("popup %1 %2 %3").arg(nameOf(popup), classOf(popup), rectText(screenRect(popup)));
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible())
            lines << QStringLiteral("toplevel %1 %2 %3").arg(nameOf(t), classOf(t), rectText(screenRect(t)));
    if (win) {
        // Scroll areas are numbered in findChildren order, whether or not they are named.
        int areas = 0;
        for (QWidget *w : win->findChildren<QWidget *>()) {
            if (auto *bar = qobject_cast<QMenuBar *>(w); bar && bar->isVisible())
                addActions(lines, bar, bar->actions(), [bar](QAction *a) { return bar->actionGeometry(a); });
            // the scrolled parts of a card, named or not: area#N
            if (qobject_cast<QScrollArea *>(w) && w->isVisible() && w->window() == win)
                lines << line(QStringLiteral("area#%1").arg(areas++), classOf(w), screenRect(w), shownRect(w),
                              QStringLiteral("e"), QString());
            // Unnamed widgets, Qt's internal "qt_" widgets, hidden widgets and widgets in other
            // windows get no "w" line of their own.
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || !w->isVisible()
                || w->window() != win)
                continue;
            QString flags;
            if (w->isEnabled())
                flags += QLatin1Char('e');
            if (focusWithin(w))
                flags += QLatin1Char('f');
            if (takesText(w))
                flags += QLatin1Char('t');
            if (auto *b = qobject_cast<QPushButton *>(w); b && b->isDefault())
                flags += QLatin1Char('d');
            if (flags.isEmpty())
                flags = QStringLiteral("-");
            lines << line(nameOf(w), classOf(w), screenRect(w), shownRect(w), flags, valueOf(w));
            if (auto *v = qobject_cast<QAbstractItemView *>(w))
                addRows(lines, v);
        }
    }
    // The actions of an open popup menu come after the front window's widgets.
    if (auto *menu = qobject_cast<QMenu *>(popup))
        addActions(lines, menu, menu->actions(), [menu](QAction *a) { return menu->actionGeometry(a); });
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

} // namespace

void startWidgetPlaces(const QString &file)
{
    // The filter and the timer are children of qApp and live until the application ends.
    auto *order = new ShownOrder(qApp);
    qApp->installEventFilter(order);
    auto *timer = new QTimer(qApp);
    timer->setInterval(50);
    // The counter is shared through a pointer because the lambda is copied into the connection;
    // each tick increments the same value.
    auto tick = std::make_shared<quint64>(0);
    QObject::connect(timer, &QTimer::timeout, qApp, [file, tick, order] {
        QSaveFile out(file);
        // If the file cannot be opened, that tick is skipped and the next one tries again.
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write(describe(++*tick, *order));
        // commit() replaces the file only with the complete snapshot.
        out.commit();
    });
    timer->start();
}

} // namespace tz::gui
