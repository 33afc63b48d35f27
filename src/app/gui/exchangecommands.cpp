/*
 * Runs the exchange-file export and import commands. Each command first gets a path from
 * chooseFile, which uses an installed chooser if there is one and otherwise a Qt file dialog. It
 * then calls the exchange routine under a wait cursor and reports the outcome. Export refuses an
 * unusable list and register tag 5. Import refuses while company 999 is selected, and its
 * ImportQuestions callbacks ask about overwriting, about founding a missing company and about the
 * company for rows that have none. Exchange and database errors are caught: the cursor is restored
 * and their text is shown.
 */
#include "exchangecommands.h"

#include "exchange.h"
#include "prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

using namespace tz::gui;

namespace tz::app {

// The function-local static starts empty and lives for the whole program, so assigning through the
// returned reference replaces the dialog for every later command.
std::function<QString(QWidget *, bool, const QString &)> &exchangeFileChooser()
{
    static std::function<QString(QWidget *, bool, const QString &)> chooser;
    return chooser;
}

namespace {

QString chooseFile(QWidget *parent, bool save, const QString &proposed)
{
    // An installed chooser gets the same arguments and its path is returned as it is, with no
    // dialog and no restoring of the current folder.
    if (exchangeFileChooser())
        return exchangeFileChooser()(parent, save, proposed);
    // Kept before the dialog and set back afterwards, because a file dialog may leave a different
    // current directory behind.
    const QString folder = QDir::currentPath();
    const QString filter = QStringLiteral("Výměnné soubory (*.kdx);;Všechny soubory (*)");
    // Saving offers only *.kdx files and opening also offers *.txt; both dialogs start at the
    // proposed path.
    const QString path = save ? QFileDialog::getSaveFileName(parent, QStringLiteral("Export"), proposed, filter)
                              : QFileDialog::getOpenFileName(parent, QStringLiteral("Import"), proposed,
                                                             QStringLiteral("Výměnné soubory (*.kdx *.txt);;Všechny soubory (*)"));
    // file paths of the program depend on the program folder, whatever the dialog did
    QDir::setCurrent(folder);
    return path;
}

} // namespace

void exportShownList(QWidget *parent, MainState &state, const QString &programFolder)
{
    tz::db::Dataset *list = state.evidenceList();
    // A null list, a closed one and one without rows all give the same message.
    if (!list || !list->isOpen() || list->isEmpty()) {
        inform(parent, QStringLiteral("Nejsou vybrána žádná data pro export.\nExport se neprovede!"));
        return;
    }
    if (MainState::registerTag(state.registerName()) == 5) {
        inform(parent, QStringLiteral("Export osobních ochranných prostředků proti pádu zatím nemá obsah. Export se neprovede."));
        return;
    }
    // Both commands propose kExchangeFile inside the program folder; an empty path from the
    // chooser means cancelled and nothing happens.
    const QString path = chooseFile(parent, true, QDir(programFolder).filePath(kExchangeFile));
    if (path.isEmpty())
        return;
    try {
        // The cursor is restored on the success path and in both catch blocks, so the message
        // boxes never show the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        exportList(state.dm(), *list, state.registerName(), path);
        QApplication::restoreOverrideCursor();
        // The path is made absolute and shown with native separators.
        inform(parent, QStringLiteral("Export dokončen \nnajdete jej v ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    } catch (const ExchangeError &e) {
        QApplication::restoreOverrideCursor();
        showError(parent, e.message());
    } catch (const tz::db::Error &e) {
        QApplication::restoreOverrideCursor();
        showError(parent, e.userText());
    }
}

bool importExchangeFile(QWidget *parent, tz::db::TDM &dm, const QString &programFolder, bool sibling)
{
    // with every company shown the data are only viewed
    if (dm.selectedCompany() == 999) {
        inform(parent, MainState::viewOnlyText());
        return false;
    }
    const QString path = chooseFile(parent, false, QDir(programFolder).filePath(kExchangeFile));
    if (path.isEmpty())
        return false;
    ImportQuestions q;
    // Yes overwrites this record only, and No declines it. YesToAll and NoToAll give the same
    // answers with the second argument set.
    q.overwrite = [parent](const QString &question) {
        switch (askForAll(parent, question)) {
        case AllAnswer::Yes: return OverwriteAnswer(true);
        case AllAnswer::YesToAll: return OverwriteAnswer(true, true);
        case AllAnswer::NoToAll: return OverwriteAnswer(false, true);
        case AllAnswer::No: break;
        }
        return OverwriteAnswer(false);
    };
    // The IČO is added in parentheses only when it is not empty; the callback returns the user's
    // answer to ask().
    q.createCompany = [parent](const QString &name, const QString &ico) {
        return ask(parent, QStringLiteral("Firma „%1“%2 ze souboru v této evidenci není.\nZaložit ji? (Ne: její záznamy se "
                                          "nenaimportují.)")
                               .arg(name, ico.isEmpty() ? QString() : QStringLiteral(" (IČO %1)").arg(ico)),
                   QStringLiteral("Import"));
    };
    // Company numbers come from the firmy table, sorted by name. The callback returns nullopt when
    // the table is empty, when the user cancels, or when the typed number is not among them.
    q.company = [parent, &dm]() -> std::optional<int> {
        // every company is shown: the rows without a company of ours go to one chosen here
        tz::db::Dataset firms(dm.db(), QStringLiteral("ImportFirmy"));
        firms.setSql(QStringLiteral("select PCFir, Firma from firmy order by Firma"));
        firms.open();
        QStringList names;
        QList<int> numbers;
        // Each row adds a label such as "Firma (č. 3)" and, at the same index, its number.
        for (firms.first(); !firms.eof(); firms.next()) {
            names << QStringLiteral("%1 (č. %2)").arg(firms.value(QStringLiteral("Firma")).toString().trimmed())
                         .arg(firms.value(QStringLiteral("PCFir")).toInt());
            numbers << firms.value(QStringLiteral("PCFir")).toInt();
        }
        if (names.isEmpty())
            return std::nullopt;
        const auto chosen = askText(parent, QStringLiteral("Import"),
                                    QStringLiteral("Záznamy souboru nepatří žádné firmě této evidence.\n"
                                                   "Číslo firmy, do které se mají uložit (%1):")
                                        .arg(names.join(QStringLiteral(", "))));
        if (!chosen)
            return std::nullopt;
        bool ok = false;
        // The typed text is trimmed before parsing, so " 3 " gives 3; it is accepted only if 3 is
        // one of the listed numbers.
        const int n = chosen->trimmed().toInt(&ok);
        if (!ok || !numbers.contains(n)) {
            warn(parent, QStringLiteral("Firma číslo %1 není v evidenci; záznamy bez firmy se neuloží.").arg(chosen->trimmed()));
            return std::nullopt;
        }
        return n;
    };
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ImportResult r = sibling ? importSiblingFile(dm, path, q) : importFile(dm, path, q);
        QApplication::restoreOverrideCursor();
        // A non-empty stoppedAt means the import stopped early; the same summary is then shown as
        // an error instead of information.
        if (r.stoppedAt.isEmpty())
            inform(parent, r.summary());
        else
            showError(parent, r.summary());
        // True whenever anything was imported or updated, even after a stop, so the caller reads
        // its lists again.
        return r.imported + r.updated > 0;
    } catch (const ExchangeError &e) {
        QApplication::restoreOverrideCursor();
        showError(parent, e.message());
    } catch (const tz::db::Error &e) {
        QApplication::restoreOverrideCursor();
        showError(parent, e.userText());
    }
    // Reached only after one of the caught errors.
    return false;
}

} // namespace tz::app
