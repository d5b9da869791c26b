#pragma once

// A console model and its view on screen (offscreen), for the view's tests.

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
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
    // The model's text with every line end made one LF, the range cut from
    // that: what a copy of the range must give.
    QString modelTextWithoutCr(qint64 from, qint64 to) const
    {
        static const QRegularExpression lineEnd(QStringLiteral("\\r+\\n|\\n\\r*|\\r+"));
        QString text = model.text();
        return text.replace(lineEnd, QStringLiteral("\n")).mid(from, to - from);
    }

    ConsoleText model;
    ConsoleView view;
};

}  // namespace qv::test
