#include "console/FaultsPanelDelegate.h"

#include <QTreeView>
#include <algorithm>

namespace qv {

FaultsPanelDelegate::FaultsPanelDelegate(QTreeView* view) : QStyledItemDelegate(view), m_view(view)
{
}

QSize FaultsPanelDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The width the row gets: the view's less the indentation of its level.
    int depth = m_view->rootIsDecorated() ? 1 : 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
    QStyleOptionViewItem wrapped = option;
    wrapped.features |= QStyleOptionViewItem::WrapText;
    // The style wraps only within a valid rectangle; its height does not count.
    wrapped.rect =
        QRect(0, 0, std::max(1, m_view->viewport()->width() - depth * m_view->indentation()),
              QWIDGETSIZE_MAX);
    return QStyledItemDelegate::sizeHint(wrapped, index);
}

}  // namespace qv
