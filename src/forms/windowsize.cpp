#include "windowsize.h"

#include "inifile.h"

#include <QEvent>
#include <algorithm>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace tz::gui {

namespace {

const char *const kFitted = "tzFittedSize";
const char *const kKeeper = "tzSizeKeeper";
// Room for the window manager's frame and title bar while the window has
// none yet (before it is shown the first time).
const QSize kFrameAllowance(16, 40);

QString &sizeFile()
{
    static QString path;
    return path;
}

QString section()
{
    return QStringLiteral("Okna");
}

QString keyOf(const QWidget *w)
{
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

QSize keptSize(const QWidget *w)
{
    if (sizeFile().isEmpty())
        return {};
    tz::IniFile ini(sizeFile());
    if (!ini.load())
        return {};
    const QStringList parts = ini.readString(section(), keyOf(w)).split(QLatin1Char(','));
    if (parts.size() != 2)
        return {};
    bool okW = false, okH = false;
    const QSize s(parts[0].trimmed().toInt(&okW), parts[1].trimmed().toInt(&okH));
    return okW && okH && s.width() > 0 && s.height() > 0 ? s : QSize();
}

void keepSize(const QWidget *w, QSize s)
{
    if (sizeFile().isEmpty())
        return;
    tz::IniFile ini(sizeFile());
    ini.load();
    const QString value = QStringLiteral("%1,%2").arg(s.width()).arg(s.height());
    if (ini.readString(section(), keyOf(w)) == value)
        return;
    ini.writeString(section(), keyOf(w), value);
    ini.save();   // a size that cannot be kept is not worth a message
}

QSize frameOf(const QWidget *w)
{
    if (!w->isVisible())
        return kFrameAllowance;
    const QSize f = w->frameGeometry().size() - w->geometry().size();
    return f.isValid() ? f : QSize(0, 0);
}

// Keeps the window inside the available area when it is shown, and the size
// the user gave it when it is hidden.
class SizeKeeper : public QObject
{
public:
    explicit SizeKeeper(QWidget *w) : QObject(w), m_window(w) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_window)
            return false;
        if (e->type() == QEvent::Show) {
            placeInside();
            // the size it opens at, after its layout took what it needs
            m_window->setProperty(kFitted, m_window->size());
        }
        else if (e->type() == QEvent::Hide) {
            const QSize fitted = m_window->property(kFitted).toSize();
            if (fitted.isValid() && m_window->size() != fitted) {
                keepSize(m_window, m_window->size());
                m_window->setProperty(kFitted, m_window->size());
            }
        }
        return false;
    }

private:
    void placeInside()
    {
        const QRect area = availableArea(m_window);
        if (area.isEmpty())
            return;
        QRect frame = m_window->frameGeometry();
        if (area.contains(frame))
            return;
        // as far into the area as it goes, its top left corner always on the screen
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        frame.moveTop(std::max(frame.top(), area.top()));
        m_window->move(frame.topLeft());
    }

    QWidget *m_window;
};

} // namespace

QRect availableArea(const QWidget *w)
{
    QScreen *s = nullptr;
    if (w) {
        if (const QWidget *p = w->parentWidget(); p && !w->isVisible())
            s = p->window()->screen();
        if (!s)
            s = w->screen();
    }
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void fitWindow(QWidget *window, QSize preferred)
{
    if (!window)
        return;
    if (!window->property(kKeeper).toBool()) {
        window->setProperty(kKeeper, true);
        window->installEventFilter(new SizeKeeper(window));
    }
    QSize want = preferred.isValid() ? preferred : window->sizeHint();
    // the user's size for a window being opened; one shown keeps it
    if (const QSize kept = window->isVisible() ? QSize() : keptSize(window); kept.isValid())
        want = kept;
    const QRect area = availableArea(window);
    if (!area.isEmpty())
        want = want.boundedTo(area.size() - frameOf(window));
    // never below what the layout needs (Qt keeps that minimum anyway)
    want = want.expandedTo(window->minimumSize());
    window->resize(want);
    window->setProperty(kFitted, window->size());
}

void setWindowSizeFile(const QString &iniPath)
{
    sizeFile() = iniPath;
}

QString windowSizeFile()
{
    return sizeFile();
}

} // namespace tz::gui
