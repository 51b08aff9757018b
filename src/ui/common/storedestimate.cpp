#include "storedestimate.h"

#include "journal/estimateheader.h"
#include "messages.h"
#include "placement.h"

// Loads the header only to learn whether it exists. A failed load returns false with the store's
// own message, and with no owner the notice gets a null point.
bool estimateStillStored(QWidget *owner, Database &db, int smetaId)
{
    bool stored = false;
    if (!runReporting([&] { stored = EstimateHeaders::load(db, smetaId).has_value(); }))
        return false;
    if (!stored) {
        const QPoint at = owner ? Placement::centreOf(owner) : QPoint();
        ShowMess(3, at.x(), at.y(), EstimateHeaders::deletedElsewhereMessage(), QStringLiteral("Ошибка"));
    }
    return stored;
}
