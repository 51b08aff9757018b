#include "rescuedb.h"

#include "archiveerror.h"
#include "cabinet.h"
#include "tablereplacement.h"
#include "versionline.h"

#include <QFileInfo>

namespace {

bool holdsCatalogExchange(const QList<ArchiveEntry> &entries)
{
    for (const ArchiveEntry &entry : entries) {
        if (entry.name().compare(QStringLiteral("SprTov.DB"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QStringList RescueDB(Database &db, const QString &filePath, const ArchiveProgress &progress)
{
    report(progress, QStringLiteral("Чтение архива"));
    const QList<ArchiveEntry> entries = Cabinet::read(filePath);
    VersionLine::check(entries, VersionLine::current());

    TableReplacement replacement(db);
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (const TableLayout *layout = TableReplacement::layoutOf(entries[i].name())) {
            report(progress, QStringLiteral("Проверка таблицы %1").arg(entries[i].name()));
            replacement.addFile(*layout, entries[i]);
        }
    }
    if (replacement.isEmpty()) {
        const QString name = QFileInfo(filePath).fileName();
        if (holdsCatalogExchange(entries))
            throw ArchiveError(ArchiveError::Reason::MissingTables,
                               QStringLiteral("Файл «%1» содержит только справочники. Загрузите их командой «Загрузить "
                                              "справочники» в меню «Сервис» › «Обмен данных».")
                                   .arg(name));
        throw ArchiveError(ArchiveError::Reason::MissingTables,
                           QStringLiteral("В архиве «%1» нет ни одной таблицы базы данных. Выберите другую "
                                          "резервную копию.")
                               .arg(name));
    }
    replacement.commit(progress);
    return replacement.tableNames();
}
