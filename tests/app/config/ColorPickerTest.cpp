// The colour helpers: the colour dialog through the platform and system colours from the palette.
#include "FakePlatform.h"

#include "config/ColorText.h"
#include "config/ui/ColorPicker.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// Two dialog answers are queued and used in order: the first call gets orange, the second gets a
// cancel.
TEST(PickColorTest, GivesTheChosenColourAsAValueAndNothingOnCancel)
{
    test::FakePlatform fake;
    fake.desktop.colorDialogAnswers = { QColor(255, 128, 0), std::nullopt };
    const std::optional<qint32> chosen = PickColor(fake.desktop, 0);
    ASSERT_TRUE(chosen);
    // The packed value keeps red in the low byte, green times 256 and blue times 65536: (255, 128,
    // 0) gives 255 + 32768 = 33023.
    EXPECT_EQ(*chosen, 255 + 256 * 128);
    EXPECT_EQ(colorText(*chosen), QStringLiteral("255-128-0"));
    EXPECT_EQ(PickColor(fake.desktop, 0), std::nullopt);
    // Each call leaves one "pickColor" effect, including the cancelled one.
    EXPECT_EQ(fake.effects, (QStringList { "pickColor", "pickColor" }));
}

TEST(PickColorTest, OpensOnTheColourBeingChanged)
{
    test::FakePlatform fake;
    // 10 + 5120 + 1966080 = 1971210 unpacks to red 10, green 20 and blue 30, and the dialog starts
    // on that colour.
    PickColor(fake.desktop, 10 + 256 * 20 + 65536 * 30);
    EXPECT_EQ(fake.desktop.lastColorDialogStart, QColor(10, 20, 30));
    // A system colour opens on what the scheme shows for it.
    PickColor(fake.desktop, SystemButtonText);
    EXPECT_EQ(fake.desktop.lastColorDialogStart, QApplication::palette().color(QPalette::ButtonText));
}

// One translation to check: the name shown for the case, the input colour and the result expected.
struct TranslateCase
{
    const char *name;
    qint32 color;
    std::optional<qint32> expected; // nothing: the translation fails
};

void PrintTo(const TranslateCase &c, std::ostream *os)
{
    *os << c.name;
}

class SystemColorTest : public ::testing::TestWithParam<TranslateCase>
{
protected:
    // Gives the three colours under test distinct values in the active group, so each expected RGB
    // in the table can be worked out by hand.
    void SetUp() override
    {
        m_saved = QApplication::palette();
        QPalette scheme = m_saved;
        scheme.setColor(QPalette::Active, QPalette::ButtonText, QColor(1, 2, 3));
        scheme.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
        scheme.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(7, 8, 9));
        QApplication::setPalette(scheme);
    }
    // Puts the saved palette back so later tests see the scheme as it was.
    void TearDown() override { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_P(SystemColorTest, TranslatesToPlainRgb)
{
    // A sentinel: a failed translation must leave the output untouched, and a passing one must
    // overwrite it.
    constexpr qint32 untouched = 0x123456;
    qint32 rgb = untouched;
    const bool ok = SystemColorToRGB(GetParam().color, rgb);
    EXPECT_EQ(ok, GetParam().expected.has_value());
    EXPECT_EQ(rgb, GetParam().expected.value_or(untouched));
}

// Worked values: button_text is 1 + 512 + 196608 = 197121. palette_relative_rgb drops the 0x02
// high byte and keeps 0x0000ff. The last four cases are expected to fail.
INSTANTIATE_TEST_SUITE_P(Values, SystemColorTest,
    ::testing::Values(TranslateCase { "plain_rgb_unchanged", 255 + 256 * 128, 255 + 256 * 128 },
        TranslateCase { "white", 0xffffff, 0xffffff },
        TranslateCase { "button_text", SystemButtonText, 1 + 2 * 256 + 3 * 65536 },
        TranslateCase { "window_text", SystemWindowText, 4 + 5 * 256 + 6 * 65536 },
        TranslateCase { "tool_tip_background", systemColor(24), 7 + 8 * 256 + 9 * 65536 },
        TranslateCase { "palette_relative_rgb", qint32(0x02000000 | 0x0000ff), 0x0000ff },
        TranslateCase { "unused_index", systemColor(25), std::nullopt },
        TranslateCase { "index_past_the_last", systemColor(31), std::nullopt },
        TranslateCase { "palette_index_without_a_palette", qint32(0x01000003), std::nullopt },
        TranslateCase { "unknown_kind", qint32(0x40000000), std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
