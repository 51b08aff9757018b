#pragma once

#include "common/formdialog.h"
#include "estimate/newestimate.h"
#include "journal/estimateheader.h"

class Database;
class DateEdit;
class PickLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The estimate header dialog: date, number, customer, object, kind of work, contractor and
// brigade. Mode 0 creates a header with proposed values, mode 1 edits a stored one. The header
// is written as a whole row, so the fields not shown here keep their values.
class TfEditTitle : public FormDialog
{
    Q_OBJECT

public:
    enum Mode { New = 0, Edit = 1 };

    // Throws StoreError when the estimate to edit is no longer stored. A new estimate is saved with
    // the content of source.
    TfEditTitle(Database &db, Mode mode, int key, int valutaDefault, QWidget *parent = nullptr,
                const NewEstimateSource &source = {});

    // The key of the saved estimate (the new key in mode 0), 0 before saving.
    int savedKey() const { return m_savedKey; }
    const EstimateHeader &header() const { return m_header; }

    // Save (F10, the save button, Enter in the brigade box): checks the date and the number,
    // writes the row and closes with 1.
    void confirm() override;

private:
    PickLineEdit *addTextBox(const char *objectName, const QString &text, int pickKind);
    void pick(PickLineEdit *box, int kind);
    void fillFields();

    Database &m_db;
    Mode m_mode;
    NewEstimateSource m_source;
    EstimateHeader m_header;
    int m_savedKey = 0;
    DateEdit *m_date;
    QLineEdit *m_number;
    PickLineEdit *m_customer = nullptr;
    PickLineEdit *m_object = nullptr;
    PickLineEdit *m_work = nullptr;
    PickLineEdit *m_contractor = nullptr;
    PickLineEdit *m_brigade = nullptr;
};

// Opens the header dialog centred on (x, y) (x = 1: on the screen). Returns 1 when saved, 2 when
// cancelled; in mode 0 key receives the new estimate's key when saved, and the estimate is saved
// with the content of source together with its header.
int ShowEditTitle(QWidget *owner, Database &db, int mode, int x, int y, int &key, int valutaDefault,
                  const NewEstimateSource &source = {});
