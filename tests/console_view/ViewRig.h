#pragma once

// A console model and its view on screen (offscreen), for the view's tests.

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "capture/ConsoleText.h"
#include "console/ConsoleView.h"

namespace qv::test {

struct ViewRig {
    explicit ViewRig(const QSize& size = QSize(420, 180)) : view(model)
    {
        view.resize(size);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    const ConsoleStore& store() const { return model.store(); }
    QWidget* area() const { return view.viewport(); }
    // A point just inside the left edge of the character at `position` (its
    // middle would be as near the next position), in the viewport.
    QPoint at(qint64 position) const { return pointOn(view, position); }
    static QPoint pointOn(const ConsoleView& view, qint64 position)
    {
        const QRect box = view.characterRect(position);
        return QPoint(box.left() + 1, box.center().y());
    }
    void keys(const QList<QPair<Qt::Key, Qt::KeyboardModifiers>>& presses)
    {
        for (const auto& [key, modifiers] : presses) QTest::keyClick(&view, key, modifiers);
    }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
    // The exact text of a shown range as the model holds it, CRs taken out:
    // what a copy of that range must give.
    QString modelTextWithoutCr(qint64 from, qint64 to) const
    {
        const qint64 exactFrom = store().exactPosition(from);
        QString exact = store().mid(exactFrom, store().exactPosition(to) - exactFrom);
        return exact.remove(QLatin1Char('\r'));
    }

    ConsoleText model;
    ConsoleView view;
};

}  // namespace qv::test
