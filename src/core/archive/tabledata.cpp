#include "tabledata.h"

// Linear search over the field names, letter case ignored: the first match wins, and -1 means none
// matched.
int TableData::fieldIndex(QStringView name) const
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (name.compare(fields[i], Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
