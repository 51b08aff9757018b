#pragma once

#include <QDate>
#include <QLineEdit>

// A date box "dd.mm.yyyy" that may also be empty, with a calendar behind its button.
class DateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    // A null date when the box is empty or holds no valid date.
    QDate date() const;
    void setDate(const QDate &date);

private:
    void showCalendar();
};
