#pragma once
// The attachment window ("Přílohy"): the files attached to an item of lifting
// equipment (TFZZPrilohy), to one of its inspections (TFRPrilohy) or to a
// lifting accessory (TFPrilohy). One window for the three owners; what
// differs between them is a row of a small table (the form's name, the
// caption's words and the closing button's text).
//
// Attachments are stored at once; the caller learns of every attachment added
// (onAdded), so that a card that was new when it opened can remove them again
// when it is cancelled.
#include "attachmentstore.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;

namespace tz::gui {

class DatasetModel;

class TFPrilohy : public QDialog
{
    Q_OBJECT
public:
    // The window of `owner`'s attachments; copies for opening are written
    // below `programFolder` (the program folder: the current one at start).
    TFPrilohy(tz::db::Database &db, const tz::db::AttachmentOwner &owner, const QString &programFolder, QWidget *parent = nullptr);
    ~TFPrilohy() override;

    // The caption the callers set: "Přílohy ke zdvihacímu zařízení " or
    // "Přílohy ke vázacímu prostředku " + designation + "  ev.č." + number.
    static QString captionFor(tz::db::AttachmentOwner::Kind kind, const QString &oznaceni, const QString &evidC);

    const tz::db::AttachmentOwner &owner() const { return m_owner; }
    QTableView *grid() const { return m_grid; }
    QPushButton *button(const QString &name) const;
    // The attachment of the grid's current row (0: none).
    int currentAttachment() const;
    // Makes the row of an attachment current; false when it is not listed.
    bool selectAttachment(int id);
    int rowCount() const;
    // Reads the list again.
    void reload();

    // Event handlers.
    void _070TE_jineClick();         // "Přidat"
    void _040SpeedButton21Click();   // "Odstranit"
    void SpeedButton1Click();        // "Otevřít", a double click or Enter on a row
    void SpeedButton2Click();        // "Zrušit" / "Zavřít"

    // The file to attach (empty: nothing); by default a file dialog asks.
    // Tests replace it.
    std::function<QString(QWidget *)> chooseFile;
    // Called with the ID of every attachment added.
    std::function<void(int id)> onAdded;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fitColumns();

    tz::db::Database &m_db;
    tz::db::AttachmentOwner m_owner;
    QString m_programFolder;
    tz::db::Dataset *m_list = nullptr;
    DatasetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};

// Shows the attachment window of `owner` modally over `parent` with `caption`;
// onAdded as in the window. The window test replaces it.
void showAttachments(tz::db::Database &db, const tz::db::AttachmentOwner &owner, const QString &caption, QWidget *parent,
                     const std::function<void(int)> &onAdded = {});
// The function showAttachments runs (the window by default); tests install
// their own to answer the window.
std::function<void(TFPrilohy &)> &attachmentWindowRunner();

} // namespace tz::gui
