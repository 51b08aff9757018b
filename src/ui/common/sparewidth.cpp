#include "sparewidth.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

SpareWidth::SpareWidth(QTableView *view, const QList<int> &columns)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_header(view->horizontalHeader()), m_columns(columns)
{
    m_viewport->installEventFilter(this);
    // A dragged column keeps the width it was dragged to: that is its base now.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fitting)
            m_share.remove(column);
    });
}

int SpareWidth::baseWidth(int column) const
{
    return m_header->sectionSize(column) - m_share.value(column);
}

void SpareWidth::takeBack()
{
    m_fitting = true;
    for (auto it = m_share.cbegin(); it != m_share.cend(); ++it)
        m_header->resizeSection(it.key(), m_header->sectionSize(it.key()) - it.value());
    m_share.clear();
    m_fitting = false;
}

void SpareWidth::fit()
{
    int used = 0;
    int textBase = 0;
    for (int column = 0; column < m_header->count(); ++column) {
        if (m_header->isSectionHidden(column))
            continue;
        used += baseWidth(column);
        if (m_columns.contains(column))
            textBase += baseWidth(column);
    }
    const int spare = std::max(0, m_view->viewport()->width() - used);
    m_fitting = true;
    int given = 0;
    QList<int> visibleText;
    for (int column : m_columns) {
        if (!m_header->isSectionHidden(column))
            visibleText.append(column);
    }
    for (int i = 0; i < visibleText.size(); ++i) {
        const int column = visibleText.at(i);
        const int base = baseWidth(column);
        // The last column takes what rounding left over, so the columns fill the viewport exactly.
        const int share = i + 1 == visibleText.size() ? spare - given
                                                       : (textBase > 0 ? spare * base / textBase : 0);
        given += share;
        m_share.insert(column, share);
        m_header->resizeSection(column, base + share);
    }
    m_fitting = false;
}

bool SpareWidth::eventFilter(QObject *watched, QEvent *event)
{
    // The view's destructor still resizes the viewport once the view is no table view any more:
    // then there is nothing to fit, and the view must not be called.
    if (watched == m_viewport && event->type() == QEvent::Resize && qobject_cast<QTableView *>(parent()))
        fit();
    return QObject::eventFilter(watched, event);
}
