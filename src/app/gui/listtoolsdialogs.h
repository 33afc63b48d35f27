#pragma once
// The dialogs of "Výběr" (Filtr), "Třídit" and "Hledat" on the main window's lists.
#include "gridlayout.h"
#include "listtools.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tz::app {

// "Filtr": two relations with their values and the connector between them.
class TFFiltr : public QDialog
{
    Q_OBJECT
public:
    TFFiltr(const QString &fieldLabel, const QString &currentValue, QWidget *parent = nullptr);
    ConditionInput input() const;
    QComboBox *relation1() const { return m_rel1; }
    QComboBox *relation2() const { return m_rel2; }
    QComboBox *connector() const { return m_conn; }
    QLineEdit *value1() const { return m_val1; }
    QLineEdit *value2() const { return m_val2; }

private:
    void update();
    QComboBox *m_rel1, *m_rel2, *m_conn;
    QLineEdit *m_val1, *m_val2;
};

// "Třídit": up to three column titles, in alphabetical order.
class TFTridit : public QDialog
{
    Q_OBJECT
public:
    TFTridit(QStringList titles, QWidget *parent = nullptr);
    QStringList chosen() const;   // the titles chosen, in order
    QComboBox *box(int i) const { return m_boxes[i]; }

private:
    void changed(int which);
    QComboBox *m_boxes[3];
};

// "Hledat ....": the text and the three options.
class TFHledat : public QDialog
{
    Q_OBJECT
public:
    TFHledat(const QString &fieldLabel, const SearchState &previous, bool sameField, QWidget *parent = nullptr);
    SearchState state() const;   // field left empty
    QLineEdit *text() const { return m_text; }
    QCheckBox *caseSensitive() const { return m_case; }
    QCheckBox *whole() const { return m_whole; }
    QCheckBox *fromStart() const { return m_start; }

private:
    QLineEdit *m_text;
    QCheckBox *m_case, *m_whole, *m_start;
};

// "Nastavení zobrazení" of a planning list: per field shown or not, its
// title and its position.
class TFNastaveniZobrazeni : public QDialog
{
    Q_OBJECT
public:
    TFNastaveniZobrazeni(tz::db::Dataset &plan, QWidget *parent = nullptr);
    QVector<PlanField> fields() const;
    // the editors of a field's row
    QCheckBox *shown(const QString &field) const;
    QLineEdit *title(const QString &field) const;
    QLineEdit *position(const QString &field) const;

private:
    struct Row
    {
        QString field;
        QCheckBox *shown;
        QLineEdit *title, *position;
    };
    QVector<Row> m_rows;
};

} // namespace tz::app
