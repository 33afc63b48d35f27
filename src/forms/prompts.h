#pragma once
// Message boxes of the program, in one place, so that tests can answer them.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tz::gui {

// Answers of a question asked for each of many items.
enum class AllAnswer { Yes, No, YesToAll, NoToAll };

struct Prompts
{
    // Yes/No question; true for Yes.
    std::function<bool(QWidget *, const QString &text, const QString &caption, bool warning)> question;
    // Information, warning and error boxes.
    std::function<void(QWidget *, const QString &text, const QString &caption, int kind)> message;
    // A line of text asked for under `label`, starting with `value`; nullopt
    // when cancelled. `maxLength` 0 limits nothing.
    std::function<std::optional<QString>(QWidget *, const QString &caption, const QString &label, const QString &value,
                                         int maxLength)>
        text;
    // A question asked for each of many items, with "Ano pro všechny" and
    // "Ne pro všechny" beside "Ano" and "Ne".
    std::function<AllAnswer(QWidget *, const QString &text, const QString &caption)> questionForAll;
};

Prompts &prompts();

bool ask(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Potvrzení"));
bool askWarning(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Varování"));
// "Ano", "Ano pro všechny", "Ne", "Ne pro všechny" (a warning; No by default).
AllAnswer askForAll(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Varování"));
void inform(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Informace"));
void warn(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Upozornění"));
void showError(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("Chyba"));
// "Zrušit" on a card: asks the question `question` builds (nothing is asked
// when it is empty); false when the user answered No or the question could
// not be built (the engine's error is shown), and the card stays open then.
bool cancelConfirmed(QWidget *parent, const std::function<QString()> &question);
// Before many papers go straight to the printer: "Vytisknout 12 evidenčních
// karet na tiskárně „HP LaserJet“?" (`forms`: the Czech words for 1, 2–4 and
// 5 or more papers). True for Yes; nothing is asked for fewer than two papers.
QString printManyQuestion(int count, const QStringList &forms, const QString &printer);
bool confirmPrintMany(QWidget *parent, int count, const QStringList &forms, const QString &printer);
// Asks for a line of text; nullopt when cancelled.
std::optional<QString> askText(QWidget *parent, const QString &caption, const QString &label, const QString &value = {},
                               int maxLength = 0);

} // namespace tz::gui

namespace tz::gui {

// Loads Qt's own Czech translations (file dialogs, message-box buttons, the
// print dialog) into the application. False, with the folder searched in
// `*where`, when they are not installed; the program then works in English
// standard dialogs.
bool installCzechTranslations(QString *where = nullptr);

} // namespace tz::gui
