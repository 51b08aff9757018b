/*
 * Shows one Message as a fixed-size white dialog: a plain-text heading and wrapped text, then
 * either a single ОК button or, for question kinds 2, 4 and 6, Да and Отмена side by side. The
 * result is 1 for Да or F10 and 2 for Отмена, ОК or Esc. Keys pass through handleKey both as the
 * dialog's own key presses and, through an event filter, before the focused button sees them. So
 * Enter always answers with the default button that setYesDefault and the arrow keys choose.
 */
#include "tfmessage.h"

#include "fonts.h"
#include "placement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int ButtonLeft = 24;
constexpr int ButtonTop = 128;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int TextWidth = 313;
constexpr int TextHeight = 73;

bool isQuestion(int kind)
{
    return kind == 2 || kind == 4 || kind == 6;
}
} // namespace

TfMessage::TfMessage(const Message &message, QWidget *parent)
    : QDialog(parent, Placement::FixedBorder & ~Qt::WindowCloseButtonHint), m_message(message)
{
    setObjectName(QStringLiteral("TfMessage"));
    setWindowTitle(QStringLiteral("Сообщение"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    QFont base(QStringLiteral("Tahoma"));
    base.setPointSize(8);
    setFont(base);

    m_heading = new QLabel(message.caption, this);
    m_heading->setObjectName(QStringLiteral("lblCaption"));
    // Messages carry text from outside (a file's first line, a name typed by a user): never markup.
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setFont(Fonts::heading(15));
    m_heading->setGeometry(24, 23, 320, 20);

    m_text = new QLabel(message.text, this);
    m_text->setObjectName(QStringLiteral("lblText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setGeometry(24, 48, TextWidth, TextHeight);
    if (message.kind == 6 || message.kind == 7) {
        QFont large(QStringLiteral("Arial"));
        large.setPointSize(12);
        large.setBold(true);
        m_text->setFont(large);
    }

    // A text longer than the usual three lines (a store's message below ours) makes the dialog taller.
    const int extra = std::max(0, m_text->heightForWidth(TextWidth) - TextHeight);
    m_text->resize(TextWidth, TextHeight + extra);
    setFixedSize(360, 174 + extra);
    const int buttonTop = ButtonTop + extra;

    m_yes = new QPushButton(QStringLiteral("Да"), this);
    m_yes->setObjectName(QStringLiteral("btnYes"));
    m_yes->setGeometry(ButtonLeft, buttonTop, ButtonWidth, ButtonHeight);
    // Both buttons start at the same place. For a non-question Да is hidden, and this one alone
    // stays there as ОК.
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setGeometry(ButtonLeft, buttonTop, ButtonWidth, ButtonHeight);

    if (isQuestion(message.kind)) {
        m_cancel->setText(QStringLiteral("Отмена"));
        m_cancel->move(ButtonLeft + ButtonWidth + 8, buttonTop);
        // Kind 2 starts with Отмена as default; kinds 4 and 6 start with Да.
        setYesDefault(message.kind != 2);
    } else {
        m_yes->hide();
        m_cancel->setText(QStringLiteral("ОК"));
    }
    for (QPushButton *button : {m_yes, m_cancel}) {
        // No auto-default: Enter is answered by handleKey from m_yesDefault, not by Qt's
        // default-button handling.
        button->setAutoDefault(false);
        button->installEventFilter(this);
    }
    connect(m_yes, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(2); });
}

bool TfMessage::hasYesButton() const
{
    return isQuestion(m_message.kind);
}

QPushButton *TfMessage::defaultButton() const
{
    return hasYesButton() && m_yesDefault ? m_yes : m_cancel;
}

void TfMessage::setYesDefault(bool yesDefault)
{
    m_yesDefault = yesDefault;
    for (QPushButton *button : {m_yes, m_cancel}) {
        QFont f = button->font();
        // Bold marks the default only when there are two buttons to choose from.
        f.setBold(button == defaultButton() && hasYesButton());
        button->setFont(f);
    }
    defaultButton()->setFocus();
}

void TfMessage::showEvent(QShowEvent *event)
{
    Placement::place(this, m_message.x, m_message.y);
    // Kinds 4 and 6 appear silently; every other kind beeps.
    if (m_message.kind != 4 && m_message.kind != 6)
        QApplication::beep();
    defaultButton()->setFocus();
    QDialog::showEvent(event);
}

bool TfMessage::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(hasYesButton() && m_yesDefault ? 1 : 2);
        return true;
    case Qt::Key_Escape:
        done(2);
        return true;
    // F10 answers 1 even when only ОК is shown.
    case Qt::Key_F10:
        done(1);
        return true;
    // The arrows are consumed even with one button, so they never move the focus away from it.
    case Qt::Key_Left:
        if (hasYesButton())
            setYesDefault(true);
        return true;
    case Qt::Key_Right:
        if (hasYesButton())
            setYesDefault(false);
        return true;
    default:
        return false;
    }
}

bool TfMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfMessage::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event->key()))
        QDialog::keyPressEvent(event);
}
