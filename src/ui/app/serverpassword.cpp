/*
 * Supplies passwords for server connections. prompt returns a callback that first looks for a
 * password kept earlier in this run under the location's describe() text and otherwise asks in a
 * modal dialog. remember stores a password once its connection has succeeded. The store is one
 * function-local static hash, so it lasts for the whole process and every prompt shares it.
 */
#include "serverpassword.h"

#include <QHash>
#include <QInputDialog>
#include <QLineEdit>

namespace ServerPassword {

namespace {

QHash<QString, QString> &kept()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

QString ask(QWidget *parent, const ServerLocation &location)
{
    // remember never stores an empty password, so an empty result here always means the dialog
    // must ask.
    const QString known = kept().value(location.describe());
    if (!known.isEmpty())
        return known;
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgServerPassword"));
    dialog.setWindowTitle(QStringLiteral("Пароль к серверу базы данных"));
    dialog.setLabelText(QStringLiteral("Сервер базы данных %1 просит пароль пользователя %2.\n"
                                       "Пароль не сохраняется и будет спрошен при следующем запуске программы.")
                            .arg(location.host, location.user.isEmpty() ? QStringLiteral("по умолчанию") : location.user));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("Войти"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    // Cancel gives an empty string, the same as an empty entry.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

} // namespace

ServerDatabase::PasswordPrompt prompt(QWidget *parent)
{
    return [parent](const ServerLocation &location) { return ask(parent, location); };
}

void remember(const ServerLocation &location)
{
    if (!location.password.isEmpty())
        kept().insert(location.describe(), location.password);
}

} // namespace ServerPassword
