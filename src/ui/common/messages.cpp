/*
 * Sends every message to the current sink: a MessageSink that tests install, when one is set, or
 * else a static DialogSink. The DialogSink runs a modal TfMessage over the active window and
 * returns the result of exec().
 */
#include "messages.h"

#include "placement.h"
#include "tfmessage.h"

namespace {

class DialogSink : public MessageSink
{
public:
    int show(const Message &message) override
    {
        TfMessage dialog(message, Placement::activeOwner());
        return dialog.exec();
    }
};

MessageSink *currentSink = nullptr;

} // namespace

namespace Messages {
void setSink(MessageSink *sink)
{
    currentSink = sink;
}
} // namespace Messages

int ShowMess(int kind, int x, int y, const QString &text, const QString &caption)
{
    // Built on first use and kept until the program exits; setSink(nullptr) brings messages back
    // to it.
    static DialogSink dialogSink;
    MessageSink *sink = currentSink ? currentSink : &dialogSink;
    return sink->show(Message{kind, x, y, text, caption});
}

void showError(const QString &storeMessage)
{
    ShowMess(3, 0, 0, storeMessage, QStringLiteral("Ошибка"));
}
