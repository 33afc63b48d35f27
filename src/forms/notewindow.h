#pragma once
// The note window "Poznámky ": the long note of a card edited in a window of
// its own, shared by the cards of every register.
#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace tz::gui {

// Edits the note of the card that opened it.
class TFPoznamka : public QDialog
{
    Q_OBJECT
public:
    TFPoznamka(const QString &text, QWidget *parent = nullptr);
    QString text() const;
    QPlainTextEdit *memo() const { return m_memo; }
    void OkClick();       // keeps the text, result 1
    void ZrusitClick();   // the text as it was shown, result 2

protected:
    void reject() override;

private:
    QPlainTextEdit *m_memo = nullptr;
    QString m_remembered;
};

} // namespace tz::gui
