// The "Working..." window: its text and where it sits.
#include "dialogs/ui/StatusForm.h"
#include "FakePlatform.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(StatusFormTest, ShowsThePercentage)
{
    test::FakePlatform fake;
    StatusForm form(fake.desktop);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Working..."));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Working..."));
    form.setPercent(42);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Working... 42%"));
    form.show();
    form.setPercent(100);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Working... 100%"));
}

TEST(StatusFormTest, SitsInTheTopLeftCornerAboveEverythingWithoutTakingTheFocus)
{
    // 2000 x 200 twips at 96 and at 120 dots per inch.
    const std::pair<double, QSize> table[] = { { 15.0, QSize(133, 13) }, { 12.0, QSize(167, 17) } };
    for (const auto &[twipsPerPixel, size] : table) {
        test::FakePlatform fake;
        fake.desktop.twipsPerPixel = twipsPerPixel;
        StatusForm form(fake.desktop);
        form.move(500, 400);
        form.show();
        EXPECT_EQ(form.geometry(), QRect(QPoint(0, 0), size)) << twipsPerPixel;
        EXPECT_EQ(form.Label1->geometry(), form.rect()) << "the label fills the window";
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
    }
}

} // namespace
} // namespace quillet
