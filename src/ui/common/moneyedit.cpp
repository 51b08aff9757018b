#include "moneyedit.h"

#include "format/formats.h"

#include <QRegularExpressionValidator>

MoneyEdit::MoneyEdit(const NumberFormat &format, QWidget *parent) : QLineEdit(parent), m_format(format)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,11}([.,]\\d{0,4})?")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this] { emit valueEdited(value()); });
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
