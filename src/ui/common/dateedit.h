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
    // Whether no digit has been typed: the date is missing rather than wrong.
    bool isBlank() const;
    // What a dialog says of a date typed that is no date (31.02.2026, or half of one).
    static QString invalidText()
    {
        return QStringLiteral("Неверная Дата: такого дня нет, или дата введена не полностью. Введите дату в виде "
                              "ДД.ММ.ГГГГ.");
    }

private:
    void showCalendar();
};
