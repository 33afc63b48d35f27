#pragma once
// The main window of the window tests, started as the user starts it.
#include "codepage.h"
#include "companydialogs.h"
#include "guitest.h"
#include "mainwindow.h"

#include <QFile>
#include <QtTest>

// Starts the main window on a program folder: the register shown last is
// written into its settings file first (a null name leaves the file as it is),
// and the company dialog is answered by `choose` (company 1 when none).
inline std::unique_ptr<tz::gui::TF_Main> startMainWindow(QObject *owner, const QString &folder, tz::db::TDM &dm,
                                                         const QString &lastRegister = QString(),
                                                         std::function<void(tz::gui::TFSelFirma *)> choose = {})
{
    if (!lastRegister.isNull()) {
        QFile f(QDir(folder).filePath(QStringLiteral("tavozz.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(tz::encode(QStringLiteral("[Set]\r\nskupina=") + lastRegister + QStringLiteral("\r\n")));
    }
    auto w = std::make_unique<tz::gui::TF_Main>(tz::app::ProgramFolder(folder), dm);
    if (!choose)
        choose = [](tz::gui::TFSelFirma *d) {
            QVERIFY(d->selectCompany(1));
            d->OtevritClick();
        };
    whenModal<tz::gui::TFSelFirma>(owner, std::move(choose));
    w->FormShow();
    return w;
}
