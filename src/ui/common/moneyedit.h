#pragma once

#include "money/money.h"

#include <QLineEdit>

#include <optional>

class AmountValidator;
class NumberFormat;

// A box for an amount, quantity, percentage or coefficient: digits, spaces between digit groups,
// "," or "." as the decimal separator (both give the same number), at most four decimals and an
// optional minus sign. Empty means no value. A value put into the box is shown in the box's format
// but kept whole: until the user changes the text, value() gives it back exactly, so opening and
// closing a dialog never rounds a stored value.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The format shows a value put into the box, e.g. Formats::Amount.
    explicit MoneyEdit(const NumberFormat &format, QWidget *parent = nullptr);

    std::optional<Money> value() const;
    void setValue(const std::optional<Money> &value);
    // Values outside [minimum, maximum] cannot be typed.
    void setRange(Money minimum, Money maximum);

signals:
    // Every keystroke that changes the value (not only when the box is left).
    void valueEdited(const std::optional<Money> &value);

private:
    const NumberFormat &m_format;
    AmountValidator *m_validator;
    std::optional<Money> m_shown;  // the value behind the text set by setValue()
    QString m_shownText;
};
