// Message boxes show the program's own pictures for their kind, drawn for the
// screen's pixels, so they stay sharp at 200 %.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "main/QtPlatform.h"

namespace qv::test {
namespace {

// Distinct colours in a picture: a sharp drawing has many along its edges;
// one scaled up from half the pixels repeats every value in 2 x 2 blocks.
bool hasDetailAtFullResolution(const QImage& image)
{
    int differing = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2)
            if (image.pixel(x, y) != image.pixel(x + 1, y) ||
                image.pixel(x, y) != image.pixel(x, y + 1))
                ++differing;
    return differing > image.width();  // an edge's worth at least
}

TEST(MessageIcon, EachKindHasAPictureDrawnForTheScreensPixels)
{
    for (const MessageKind kind :
         {MessageKind::Critical, MessageKind::Information, MessageKind::Question}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap icon = messageIcon(kind, 32, ratio);
            ASSERT_FALSE(icon.isNull()) << int(kind);
            EXPECT_EQ(icon.size(), QSize(32, 32) * ratio);
            EXPECT_EQ(icon.devicePixelRatio(), ratio);
            EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(32, 32));
            const QImage image = icon.toImage();
            // Opaque in the middle, clear in the corners: a round mark.
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 4)), 255);
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
            if (ratio == 2.0) {
                EXPECT_TRUE(hasDetailAtFullResolution(image)) << int(kind);
            }
        }
    }
    EXPECT_TRUE(messageIcon(MessageKind::Plain, 32, 2.0).isNull());
    EXPECT_NE(messageIconName(MessageKind::Critical), messageIconName(MessageKind::Question));
}

TEST(MessageIcon, TheBoxShowsItAtTheBoxsPixelRatio)
{
    for (const MessageKind kind : {MessageKind::Critical, MessageKind::Question}) {
        qreal shownRatio = 0;
        qreal boxRatio = -1;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxRatio = box->devicePixelRatioF();
            shownRatio = box->iconPixmap().devicePixelRatio();
            box->done(0);
        });
        QtDialogs dialogs;
        dialogs.messageBox(QStringLiteral("text"), kind, QStringLiteral("title"));
        EXPECT_EQ(shownRatio, boxRatio) << int(kind);
        EXPECT_GT(shownRatio, 0) << int(kind);
    }
}

}  // namespace
}  // namespace qv::test
