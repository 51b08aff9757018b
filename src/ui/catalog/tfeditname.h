#pragma once

#include "common/formdialog.h"

class Database;
class QLineEdit;

// A one-line dialog asking for a name. Of kind 1 it names a template and refuses a name another
// template already has.
class TfEditName : public FormDialog
{
    Q_OBJECT

public:
    enum Kind { PresetName = 1 };
    enum Mode { Add = 0, Edit = 1 };

    // The box starts empty in Add mode and with text in Edit mode; in both the dialog remembers
    // text as the initial text, which is accepted again without a check.
    TfEditName(Database &db, int kind, Mode mode, const QString &text, QWidget *parent = nullptr);

    QString text() const;

    // "Записать" (F10, the button, Enter in the box): the name must not be empty and, unless it is
    // the initial text, a template name must be free. Then closes with 1.
    void confirm() override;

private:
    Database &m_db;
    int m_kind;
    QString m_initial;
    QLineEdit *m_text;
};

// Opens the name dialog centred on (x, y) (x = 1: on the screen); mode 0 asks for a new name, 1
// changes text. Returns 1 when confirmed, 2 when cancelled or closed; text receives the box's
// content whatever the result.
int ShowEditName(QWidget *owner, Database &db, int kind, int mode, int x, int y, QString &text);
