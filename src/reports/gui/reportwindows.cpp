/*
 * Installs the Qt front end into the report engine: a message box, the progress window for
 * composing, and an output backend whose preview, print and printer-list handlers call the
 * printing functions. installReportWindows() copies only the edit handler from the backend
 * installed before it, so a designer that registered one before this call keeps it.
 */
#include "reportwindows.h"

#include "progresswindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tz::rep::gui {

bool messageBox(MessageKind kind, const QString &caption, const QString &text)
{
    // The box sits over an open modal dialog if there is one, otherwise over the active window,
    // which may be null when no window of the application is active.
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (kind) {
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case MessageKind::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Non-question kinds show one "OK" button and always return true, whatever way the box is
    // closed.
    if (kind != MessageKind::Question) {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return true;
    }
    // For a question, Escape presses "Ne"; the result is true only when "Ano" was the button
    // clicked.
    QPushButton *yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void installReportWindows()
{
    setMessageHandler(&messageBox);
    setProgressHandler([](int record) { return ProgressWindow::instance().composing(record); });
    setProgressEndHandler([] { ProgressWindow::instance().finish(); });
    OutputBackend b;
    // Only the edit handler is carried over from the backend in force; every other handler of it
    // is replaced.
    b.edit = outputBackend().edit;   // the designer, when it is installed
    b.preview = [](TSestava &rep) {
        TFormSestP w(rep, 100, QApplication::activeWindow());
        // Editing is offered only when an edit handler exists and definition editing is allowed; a
        // request made in the window is recorded on the report after the window closes.
        w.setEditOffered(bool(outputBackend().edit) && definitionEditingOffered());
        w.exec();
        if (w.editRequested())
            rep.requestEditAfterPreview();
        return seOK;
    };
    b.printerAvailable = [] { return !installedPrinters().isEmpty(); };
    b.print = [](TSestava &rep, const PrintRequest &request) { return printRequest(rep, request); };
    b.printerNames = [] {
        QStringList names;
        for (const PrinterEntry &p : installedPrinters())
            names << p.name;
        return names;
    };
    b.defaultPrinter = [] {
        const std::optional<PrinterEntry> p = findPrinter();
        // An empty name when there is no printer at all.
        return p ? p->name : QString();
    };
    setOutputBackend(b);
}

} // namespace tz::rep::gui
