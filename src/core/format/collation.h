#pragma once

#include <QCollator>
#include <QLocale>

#include <algorithm>

// Names in the order a Russian reader expects (not by their bytes), letter case aside.
namespace Collation {

inline QCollator russian()
{
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Sorts a list by the name that nameOf gives for each item, keeping the order of equal names.
template<typename List, typename NameOf>
void sortByName(List &list, NameOf nameOf)
{
    const QCollator collator = russian();
    std::stable_sort(list.begin(), list.end(),
                     [&](const auto &a, const auto &b) { return collator.compare(nameOf(a), nameOf(b)) < 0; });
}

} // namespace Collation
