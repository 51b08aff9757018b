#pragma once

#include "money/money.h"
#include "storage/storeerror.h"

#include <QString>

// Every message, warning and question of the program goes through ShowMess. Kinds:
// 1 warning "ОК"; 2 question "Да"/"Отмена" with "Отмена" the default; 3 error or report "ОК";
// 4 question with "Да" the default; 6 as 4 in large bold type; 7 as 3 in large bold type.
struct Message
{
    int kind = 1;
    int x = 0;
    int y = 0;
    QString text;
    QString caption;
};

// Where messages go: the real dialog in the program, a scripted responder in tests.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual int show(const Message &message) = 0;
};

namespace Messages {
// Replaces the sink; nullptr restores the real dialog. The caller keeps ownership.
void setSink(MessageSink *sink);
} // namespace Messages

// Shows the message and returns 1 for "Да" (or F10), 2 for "Отмена"; the one-button kinds'
// result means nothing.
int ShowMess(int kind, int x, int y, const QString &text, const QString &caption);

// A failed command's report (for a store's error its fullText()), kind 3, caption "Ошибка",
// centred on the main window.
void showError(const QString &storeMessage);

// Runs a user command; when the store rejects it, or an amount does not fit, the user sees the
// message and the command ends (its transaction rolled back). True when the command ran whole.
template<typename Command>
bool runReporting(Command &&command)
{
    try {
        command();
        return true;
    } catch (const StoreError &error) {
        showError(error.fullText());
    } catch (const MoneyError &error) {
        showError(error.message());
    }
    return false;
}
