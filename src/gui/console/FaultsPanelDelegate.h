#pragma once

#include <QStyledItemDelegate>

class QTreeView;

namespace qv {

// Draws the faults panel's rows wrapped to the panel's width, and asks for the
// height that takes, so that every row shows its whole text and count.
class FaultsPanelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FaultsPanelDelegate(QTreeView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QTreeView* m_view;
};

}  // namespace qv
