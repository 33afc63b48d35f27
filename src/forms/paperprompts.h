#pragma once
// Printing a paper from a window: the button's preview or print, and what
// stopped the run told to the user. For the windows of the registers that
// print through the report engine (they link its data side).
#include "db.h"
#include "organisation.h"
#include "prompts.h"

namespace tz::gui {

// The action of a print button: its preview, or its print.
inline auto previewOrPrint(bool preview)
{
    return [preview](tz::rep::TSestava &rep) { return preview ? rep.Preview() : rep.Print(); };
}

// Runs `job` (a run of `paper` returning the engine's result). A run the
// paper refused is explained by its problem; a database error shows the
// engine's text and abandons only this paper.
template <class Job>
void runPaperFor(QWidget *parent, const tz::PaperRun &paper, Job &&job)
{
    try {
        if (job() == tz::rep::seJina && !paper.problem().isEmpty())
            warn(parent, paper.problem());
    } catch (const tz::db::Error &e) {
        showError(parent, e.userText());
    }
}

} // namespace tz::gui
