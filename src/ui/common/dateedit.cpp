/*
 * A line edit masked to dd.mm.yyyy, with a trailing button that opens a calendar popup. The text
 * is parsed and written through Formats, and a click in the calendar writes the chosen date back
 * and closes the popup.
 */
#include "dateedit.h"

#include "format/formats.h"
#include "icons.h"

#include <QAction>
#include <QCalendarWidget>

#include <algorithm>

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    // Blank positions show as '_', so an untouched box holds no digits, which isBlank() relies on.
    setInputMask(QStringLiteral("00.00.0000;_"));
    QAction *calendar = addAction(Icons::get(QStringLiteral("view-calendar"), QStyle::SP_ArrowDown),
                                  QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("btnCalendar"));
    connect(calendar, &QAction::triggered, this, &DateEdit::showCalendar);
}

QDate DateEdit::date() const
{
    return Formats::parseDate(text());
}

bool DateEdit::isBlank() const
{
    const QString typed = text();
    // Checks for digits rather than for empty text, because the mask's dots stay in the text even
    // when nothing was typed.
    return std::none_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isDigit(); });
}

void DateEdit::setDate(const QDate &date)
{
    setText(Formats::longDate(date));
}

void DateEdit::showCalendar()
{
    auto *popup = new QCalendarWidget(this);
    popup->setWindowFlags(Qt::Popup);
    // Each popup is freed when it closes, and a new one is built for each press of the button.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    popup->setGridVisible(true);
    // An empty or invalid date leaves the calendar on its own default selection.
    if (date().isValid())
        popup->setSelectedDate(date());
    connect(popup, &QCalendarWidget::clicked, this, [this, popup](const QDate &chosen) {
        setDate(chosen);
        popup->close();
    });
    // Placed just below the box's bottom-left corner, in screen coordinates, since a popup is a
    // top-level window.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}
