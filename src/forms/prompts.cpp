/*
 * Every message box and text prompt goes through one Prompts object. Its four function members
 * default to Qt dialogs with Czech button texts. The free functions only pick a member and pass
 * the kind or warning flag, so replacing a member through prompts() changes every caller. The file
 * also installs Qt's Czech translations at most once, and builds the question asked before several
 * papers are printed, choosing the Czech word by the count.
 */
#include "prompts.h"
#include "db.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace tz::gui {

Prompts &prompts()
{
    // The object is built on the first call, and prompts() returns a reference to it. A member
    // assigned through that reference stays in place for the rest of the run.
    static Prompts p{
        [](QWidget *parent, const QString &text, const QString &caption, bool warning) {
            QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, caption, text,
                            QMessageBox::Yes | QMessageBox::No, parent);
            box.setButtonText(QMessageBox::Yes, QStringLiteral("Ano"));
            box.setButtonText(QMessageBox::No, QStringLiteral("Ne"));
            // No is the default button, so Enter on the box answers No.
            box.setDefaultButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
        },
        [](QWidget *parent, const QString &text, const QString &caption, int kind) {
            // Kind 2 maps to Critical, 1 to Warning, and any other value to Information. The
            // result of exec is ignored because Ok is the only button.
            QMessageBox box(kind == 2 ? QMessageBox::Critical : kind == 1 ? QMessageBox::Warning : QMessageBox::Information,
                            caption, text, QMessageBox::Ok, parent);
            box.exec();
        },
        [](QWidget *parent, const QString &caption, const QString &label, const QString &value,
           int maxLength) -> std::optional<QString> {
            QInputDialog dlg(parent);
            dlg.setWindowTitle(caption);
            dlg.setLabelText(label);
            dlg.setInputMode(QInputDialog::TextInput);
            dlg.setTextValue(value);
            dlg.setOkButtonText(QStringLiteral("OK"));
            dlg.setCancelButtonText(QStringLiteral("Zrušit"));
            // The line edit is found among the dialog's children. A maxLength of 0 or less leaves
            // the length unlimited.
            if (maxLength > 0)
                if (auto *edit = dlg.findChild<QLineEdit *>())
                    edit->setMaxLength(maxLength);
            if (dlg.exec() != QDialog::Accepted)
                return std::nullopt;
            return dlg.textValue();
        },
        [](QWidget *parent, const QString &text, const QString &caption) {
            QMessageBox box(QMessageBox::Warning, caption, text,
                            QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll, parent);
            box.setButtonText(QMessageBox::Yes, QStringLiteral("Ano"));
            box.setButtonText(QMessageBox::YesToAll, QStringLiteral("Ano pro všechny"));
            box.setButtonText(QMessageBox::No, QStringLiteral("Ne"));
            box.setButtonText(QMessageBox::NoToAll, QStringLiteral("Ne pro všechny"));
            box.setDefaultButton(QMessageBox::No);
            // Escape and closing the box answer No, the same as the default. The default branch
            // below also maps any other result to No.
            box.setEscapeButton(QMessageBox::No);
            switch (box.exec()) {
            case QMessageBox::Yes: return AllAnswer::Yes;
            case QMessageBox::YesToAll: return AllAnswer::YesToAll;
            case QMessageBox::NoToAll: return AllAnswer::NoToAll;
            default: return AllAnswer::No;
            }
        }};
    return p;
}

bool ask(QWidget *parent, const QString &text, const QString &caption)
{
    return prompts().question(parent, text, caption, false);
}

bool cancelConfirmed(QWidget *parent, const std::function<QString()> &question)
{
    try {
        const QString text = question();
        // An empty question means there is nothing to confirm, so true comes back without a box. A
        // non-empty one is asked with ask's default caption.
        return text.isEmpty() || ask(parent, text);
    } catch (const tz::db::Error &e) {
        showError(parent, e.userText());
        return false;
    }
}

bool askWarning(QWidget *parent, const QString &text, const QString &caption)
{
    return prompts().question(parent, text, caption, true);
}

AllAnswer askForAll(QWidget *parent, const QString &text, const QString &caption)
{
    return prompts().questionForAll(parent, text, caption);
}

void inform(QWidget *parent, const QString &text, const QString &caption)
{
    prompts().message(parent, text, caption, 0);
}

void warn(QWidget *parent, const QString &text, const QString &caption)
{
    prompts().message(parent, text, caption, 1);
}

void showError(QWidget *parent, const QString &text, const QString &caption)
{
    prompts().message(parent, text, caption, 2);
}

std::optional<QString> askText(QWidget *parent, const QString &caption, const QString &label, const QString &value,
                               int maxLength)
{
    return prompts().text(parent, caption, label, value, maxLength);
}

} // namespace tz::gui

namespace tz::gui {

bool installCzechTranslations(QString *where)
{
    // The static pointer records a translator that was installed. Later calls return true at once,
    // while a failed load leaves it null so the next call tries again.
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (where)
        *where = folder;
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        // The translator is deleted only when loading fails. Otherwise it stays installed for the
        // life of the application that parents it.
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

QString printManyQuestion(int count, const QStringList &forms, const QString &printer)
{
    // Picks the Czech word by count: 1 takes forms[0], 2 to 4 take forms[1], and anything else (0,
    // 5 and more, negatives) takes forms[2]. A short list yields a default-constructed string
    // through value(). For example, 12 takes forms[2].
    const QString word = forms.value(count == 1 ? 0 : (count >= 2 && count <= 4 ? 1 : 2));
    const QString where = printer.isEmpty() ? QStringLiteral("na výchozí tiskárně")
                                            : QStringLiteral("na tiskárně „%1“").arg(printer);
    // The count is filled first, then the word and the place in one arg call, so their text is not
    // scanned again for placeholders. A count of 3 with no printer gives "Vytisknout 3 <forms[1]>
    // na výchozí tiskárně?".
    return QStringLiteral("Vytisknout %1 %2 %3?").arg(count).arg(word, where);
}

bool confirmPrintMany(QWidget *parent, int count, const QStringList &forms, const QString &printer)
{
    // Fewer than two papers, including zero or negative counts, print without asking.
    if (count < 2)
        return true;
    return ask(parent, printManyQuestion(count, forms, printer), QStringLiteral("Tisk"));
}

} // namespace tz::gui
