#pragma once

#include <QString>

// The main database of an installation: the file korvena.db in the database folder.
namespace DatabaseFile {

QString fileName();
QString pathIn(const QString &databaseDir);

// The start-up test: the file exists in the folder and holds the nine tables.
bool isUsable(const QString &databaseDir);

// Creates the folder and an empty database in it (see Schema::create). Throws StoreError.
void createEmpty(const QString &databaseDir);

} // namespace DatabaseFile
