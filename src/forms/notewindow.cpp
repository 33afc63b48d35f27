/*
 * A dialog for editing one text in a plain-text field. OK ends it with result 1 and keeps the
 * edited text for text(). Zrušit, Escape and closing the window put back the text it was built
 * with and end with result 2.
 */
#include "notewindow.h"
#include "windowsize.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tz::gui {

TFPoznamka::TFPoznamka(const QString &text, QWidget *parent) : QDialog(parent), m_remembered(text)
{
    setObjectName(QStringLiteral("TFPoznamka"));
    setWindowTitle(QStringLiteral("Poznámky "));
    auto *lay = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setPlainText(text);
    lay->addWidget(m_memo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("Okbtn"));
    auto *cancel = new QPushButton(QStringLiteral("Zrušit "));
    cancel->setObjectName(QStringLiteral("Cancelbtn"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFPoznamka::OkClick);
    connect(cancel, &QPushButton::clicked, this, &TFPoznamka::ZrusitClick);
    tz::gui::fitWindow(this, QSize(520, 360));
}

QString TFPoznamka::text() const
{
    return m_memo->toPlainText();
}

void TFPoznamka::OkClick()
{
    done(1);
}

void TFPoznamka::ZrusitClick()
{
    // The text is restored before done(), so text() read after a cancel gives the original: "abc"
    // edited to "abcd" and cancelled still reads "abc".
    m_memo->setPlainText(m_remembered);
    done(2);
}

void TFPoznamka::reject()
{
    // Escape and the window's close button arrive here, so they restore the text and end with 2,
    // not QDialog's usual 0.
    ZrusitClick();
}

} // namespace tz::gui
