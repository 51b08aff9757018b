#pragma once

#include "storage/serverdatabase.h"

class QWidget;

// The password of a server user, when the user's PostgreSQL password file does not give it: asked
// in a small dialog once per run and kept in memory only, never written anywhere.
namespace ServerPassword {

// The prompt for ServerDatabase: the password kept from earlier in this run, or the dialog's.
ServerDatabase::PasswordPrompt prompt(QWidget *parent);
// Keeps the password of a location that connected, for the rest of the run.
void remember(const ServerLocation &location);

} // namespace ServerPassword
