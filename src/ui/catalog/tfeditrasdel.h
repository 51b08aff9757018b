#pragma once

#include "common/formdialog.h"

class Database;
class PickLineEdit;
class QComboBox;

// The section dialog: a section's name and what it holds (works and materials, or subsections).
// It only collects the values; the caller stores them. In mode 1 the content can no longer be
// changed and is only shown.
class TfEditRasdel : public FormDialog
{
    Q_OBJECT

public:
    enum Mode { Add = 0, Edit = 1 };

    // tip: the section's kind, LineKind::Works (3) or LineKind::Sections (2); shown in mode 1.
    TfEditRasdel(Database &db, Mode mode, int tip, const QString &name, QWidget *parent = nullptr);

    QString name() const;
    // The kind chosen in the list: 3 for works and materials, 2 for subsections, 0 when none.
    int tip() const;

    // "Записать" (F10, the button, Enter in the last field): checks the name and the content,
    // then closes with 1.
    void confirm() override;

private:
    void pickName();

    Database &m_db;
    PickLineEdit *m_name;
    QComboBox *m_content;
};

// Opens the section dialog centred on (x, y) (x = 1: on the screen); mode 0 adds, 1 edits.
// Returns 1 when confirmed, then name and tip receive the values; 2 when cancelled, and both
// keep theirs.
int ShowEditRasdel(QWidget *owner, Database &db, int mode, int x, int y, int &tip, QString &name);
