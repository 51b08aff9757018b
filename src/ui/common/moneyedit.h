#pragma once

#include "money/money.h"

#include <QLineEdit>

#include <optional>

class NumberFormat;

// A box for an amount, quantity or coefficient: digits with "," or "." as the decimal separator
// and an optional minus sign. Empty means no value. A value put into the box is shown in the
// box's format but kept whole: until the user changes the text, value() gives it back exactly.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The format shows a value put into the box, e.g. Formats::Amount.
    explicit MoneyEdit(const NumberFormat &format, QWidget *parent = nullptr);

    std::optional<Money> value() const;
    void setValue(const std::optional<Money> &value);

signals:
    // Every keystroke that changes the value (not only when the box is left).
    void valueEdited(const std::optional<Money> &value);

private:
    const NumberFormat &m_format;
    std::optional<Money> m_shown;  // the value behind the text set by setValue()
    QString m_shownText;
};
