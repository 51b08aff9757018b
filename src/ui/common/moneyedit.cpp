#include "moneyedit.h"

#include "format/formats.h"

#include <QRegularExpression>
#include <QValidator>

// Digits in groups (at most eleven before the separator, so every value fits), one decimal
// separator of either kind, at most four decimals; a value beyond the range cannot be typed.
// Blanks around the number, as a pasted amount often carries them, are read as the amount
// reader reads them.
class AmountValidator : public QValidator
{
public:
    explicit AmountValidator(QObject *parent) : QValidator(parent) {}

    void setRange(Money minimum, Money maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }

    State validate(QString &input, int &) const override
    {
        static const QRegularExpression shape(QStringLiteral(
            "^[ \\t\\x{00A0}\\x{202F}]*-?[0-9 \\t\\x{00A0}\\x{202F}]*([.,][0-9]{0,4})?[ \\t\\x{00A0}\\x{202F}]*$"));
        if (!shape.match(input).hasMatch())
            return Invalid;
        const qsizetype separator = input.indexOf(QRegularExpression(QStringLiteral("[.,]")));
        const QString whole = input.left(separator < 0 ? input.size() : separator);
        if (whole.count(QRegularExpression(QStringLiteral("[0-9]"))) > 11)
            return Invalid;
        const std::optional<Money> value = Money::parse(input);
        if (!value)
            return input.trimmed().isEmpty() ? Acceptable : Intermediate;
        if (m_maximum && *value > *m_maximum)
            return Invalid;
        if (m_minimum && *value < *m_minimum)
            return m_minimum->units() >= 0 && input.trimmed().startsWith(u'-') ? Invalid : Intermediate;
        return Acceptable;
    }

private:
    std::optional<Money> m_minimum;
    std::optional<Money> m_maximum;
};

MoneyEdit::MoneyEdit(const NumberFormat &format, QWidget *parent)
    : QLineEdit(parent), m_format(format), m_validator(new AmountValidator(this))
{
    setValidator(m_validator);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this] { emit valueEdited(value()); });
}

void MoneyEdit::setRange(Money minimum, Money maximum)
{
    m_validator->setRange(minimum, maximum);
}

std::optional<Money> MoneyEdit::value() const
{
    return text() == m_shownText ? m_shown : Money::parse(text());
}

void MoneyEdit::setValue(const std::optional<Money> &value)
{
    m_shown = value;
    m_shownText = value ? m_format(*value) : QString();
    setText(m_shownText);
}
