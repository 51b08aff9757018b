#pragma once

class Database;
class QWidget;

// Whether the estimate is still stored, asked before a window opens on it. When another
// workstation has deleted it the user is told so, centred on the owner; when the store fails,
// its own message is shown instead, since the estimate may well be there.
bool estimateStillStored(QWidget *owner, Database &db, int smetaId);
