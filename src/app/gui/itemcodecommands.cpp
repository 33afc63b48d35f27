// "Tisk štítků" of the main window and the search by a scanned code.
#include "mainwindow.h"

#include "dataset.h"
#include "itemcodes.h"
#include "prompts.h"
#include "sestava.h"

#include <QApplication>
#include <QInputDialog>
#include <QTableView>

namespace tz::gui {

using tz::app::MainState;
using tz::app::Page;
using tz::db::Dataset;
using tz::db::Error;

// Only register tags 1 and 2 have labels, and a list is needed. Tag 1 maps to accessories and tag
// 2 to equipment. The label items of the shown list are handed to LabelRun, which previews the
// report. A warning appears only when the run fails and gives a problem text. The grid is resynced
// on every path past the first check, including after a database error.
void TF_Main::TiskStitkuClick()
{
    const int tag = MainState::registerTag(m_state.registerName());
    Dataset *list = m_state.evidenceList();
    if ((tag != 1 && tag != 2) || !list)
        return;
    const tz::CodeRegister reg = tag == 1 ? tz::CodeRegister::Accessories : tz::CodeRegister::Equipment;
    tz::LabelRun labels(m_dm, m_folder.dir());
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const std::vector<tz::LabelItem> items = tz::labelItems(m_dm, *list, reg);
        QApplication::restoreOverrideCursor();
        if (labels.run(items, [](tz::rep::TSestava &rep) { return rep.Preview(); }) != tz::rep::seOK
            && !labels.problem().isEmpty())
            warn(this, labels.problem());
    } catch (const Error &e) {
        QApplication::restoreOverrideCursor();
        showDbError(e);
    }
    syncGrid(m_grid);
}

void TF_Main::HledatKodClick(const QString &code)
{
    // A code that parses to an empty evid is ignored without a message.
    if (tz::parseItemCode(code).evid.isEmpty())
        return;
    std::vector<tz::CodeMatch> found;
    try {
        found = tz::findItemsByCode(m_dm, code);
    } catch (const Error &e) {
        showDbError(e);
        return;
    }
    if (found.empty()) {
        warn(this, QStringLiteral("Položka s kódem \"%1\" nebyla nalezena mezi vázacími prostředky ani zdvihacími zařízeními.")
                       .arg(code.trimmed()));
        return;
    }
    size_t pick = 0;
    // With several matches the user picks one by its label; cancelling ends the search.
    if (found.size() > 1) {
        QStringList choices;
        for (const tz::CodeMatch &m : found)
            choices << QStringLiteral("%1 %2 – %3 (pořadí %4)").arg(tz::registerTitle(m.reg), m.evid, m.company).arg(m.id);
        bool ok = false;
        const QString chosen = QInputDialog::getItem(this, QStringLiteral("Hledání podle kódu"),
                                                     QStringLiteral("Kódu odpovídá více položek:"), choices, 0, false, &ok);
        if (!ok)
            return;
        // indexOf gives -1 for an unknown text, which is clamped to 0. Identical labels resolve to
        // the first of them.
        pick = size_t(std::max<qsizetype>(0, choices.indexOf(chosen)));
    }
    const tz::CodeMatch &m = found[pick];
    const int tag = m.reg == tz::CodeRegister::Accessories ? 1 : 2;
    // The key column of accessories is PORADI, while equipment uses Poradi.
    const QString key = m.reg == tz::CodeRegister::Accessories ? QStringLiteral("PORADI") : QStringLiteral("Poradi");
    // Succeeds only on the evidence page, with the match's register shown, an open list and the
    // row found. A database error is shown and counts as not found.
    auto locate = [&] {
        Dataset *list = m_state.evidenceList();
        try {
            return m_state.page() == Page::Evidence && MainState::registerTag(m_state.registerName()) == tag && list
                && list->isOpen() && list->locate(key, m.id);
        } catch (const Error &e) {
            showDbError(e);
            return false;
        }
    };
    if (!locate()) {
        // the whole register, all kinds, on the evidence page
        SBRegisterClick(tag);
        SBEvidenceClick();
        if (!locate()) {
            warn(this, QStringLiteral("%1 %2 (%3) není v zobrazeném seznamu: patří jiné firmě, než se právě zpracovává.")
                           .arg(tz::registerTitle(m.reg).left(1).toUpper() + tz::registerTitle(m.reg).mid(1), m.evid, m.company));
            return;
        }
    }
    syncGrid(m_grid);
    // The located row is brought into the grid and then opened as if double-clicked.
    DBGrid1DblClick();
}

} // namespace tz::gui
