// rtfData as an editor: selection formats, the Change event, the keystrokes it executes itself,
// key and mouse events, wrapping and background.
#include "documents/ui/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using quillet::RichTextBox;

namespace {

// Each test starts from a fresh box holding "plain text", ten characters: offsets 0 to 5 are
// "plain", 5 is the space and 6 to 10 are "text".
class Editing : public ::testing::Test
{
protected:
    void SetUp() override { box.setText(QStringLiteral("plain text")); }

    // Start goes in before length, so the length counts forward from the new start; select(0, 5)
    // covers "plain".
    void select(int start, int length)
    {
        box.setSelStart(start);
        box.setSelLength(length);
    }

    RichTextBox box;
};

// One selection format as a pair of actions: apply sets it on the current selection, and holds
// reads it back as true only when the whole of that selection has the applied value.
struct FormatCase
{
    const char *name;
    std::function<void(RichTextBox &)> apply;
    std::function<bool(const RichTextBox &)> holds;
    // What holds must return over a selection that is only partly formatted; only Color sets it,
    // since a colour reads as that of the first character.
    bool mixedReadsAsFirst = false;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class SelectionFormat : public Editing, public ::testing::WithParamInterface<FormatCase>
{ };

TEST_P(SelectionFormat, AppliesToTheSelectionAndCountsAsAChange)
{
    const FormatCase &c = GetParam();
    select(0, 5);
    ASSERT_FALSE(c.holds(box));

    QSignalSpy changes(&box, &RichTextBox::Change);
    c.apply(box);
    // A formatting-only edit leaves the text alone but must still be saved.
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(box.Text(), QStringLiteral("plain text"));
    EXPECT_TRUE(c.holds(box));

    // Over formatted and unformatted text the whole selection must have it: booleans read
    // false, a font name reads empty and a size 0. A colour reads as the first character's.
    select(0, 10);
    // Offsets 0 to 10 mix the formatted "plain" with the unformatted " text"; for Color the first
    // character is the coloured "p", so the read still matches.
    EXPECT_EQ(c.holds(box), c.mixedReadsAsFirst);
    select(6, 4);
    EXPECT_FALSE(c.holds(box));
}

INSTANTIATE_TEST_SUITE_P(Formats, SelectionFormat,
    ::testing::Values(FormatCase { "Bold", [](RichTextBox &b) { b.setSelBold(true); },
                          [](const RichTextBox &b) { return b.SelBold(); } },
        FormatCase { "Italic", [](RichTextBox &b) { b.setSelItalic(true); },
            [](const RichTextBox &b) { return b.SelItalic(); } },
        FormatCase { "Underline", [](RichTextBox &b) { b.setSelUnderline(true); },
            [](const RichTextBox &b) { return b.SelUnderline(); } },
        FormatCase { "StrikeThru", [](RichTextBox &b) { b.setSelStrikeThru(true); },
            [](const RichTextBox &b) { return b.SelStrikeThru(); } },
        // Colour values are r + 256 g + 65536 b: 0x123456 is red 0x56, green 0x34, blue 0x12.
        FormatCase { "Color", [](RichTextBox &b) { b.setSelColor(0x123456); },
            [](const RichTextBox &b) {
                // Both the stored value and the document's own character format are checked, so
                // the r + 256 g + 65536 b value is known to reach the text as a real colour; the
                // first fragment of the first block is the start of "plain".
                return b.SelColor() == 0x123456
                    && b.document()->firstBlock().begin().fragment().charFormat().foreground().color()
                    == QColor(0x56, 0x34, 0x12);
            },
            true },
        FormatCase { "FontName", [](RichTextBox &b) { b.setSelFontName(QStringLiteral("Courier New")); },
            [](const RichTextBox &b) { return b.SelFontName() == QStringLiteral("Courier New"); } },
        FormatCase { "FontSize", [](RichTextBox &b) { b.setSelFontSize(31); },
            [](const RichTextBox &b) { return b.SelFontSize() == 31.0; } }),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// Bold is set before the spy exists, so the count holds only the clearing and the text edit, and
// nothing for the caret move.
TEST_F(Editing, ClearingAFormatAndTextEditsAlsoRaiseChange)
{
    select(0, 5);
    box.setSelBold(true);
    QSignalSpy changes(&box, &RichTextBox::Change);
    box.setSelBold(false);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(box.SelBold());
    box.setSelText(QStringLiteral("new"));
    EXPECT_EQ(changes.count(), 2);
    // Moving the caret is not a change.
    box.setSelStart(0);
    EXPECT_EQ(changes.count(), 2);
}

// One alignment shortcut and the horizontal alignment it must give.
struct AlignKey
{
    const char *name;
    Qt::Key key;
    Qt::Alignment expected;
};

void PrintTo(const AlignKey &c, std::ostream *os)
{
    *os << c.name;
}

class AlignmentKeys : public Editing, public ::testing::WithParamInterface<AlignKey>
{ };

TEST_P(AlignmentKeys, AlignEverySelectedParagraphAndUndo)
{
    const AlignKey &c = GetParam();
    box.setText(QStringLiteral("one\r\ntwo\r\nthree"));
    // Start with the opposite alignment so that Ctrl+L has something to do.
    select(0, box.TextLength());
    // Ctrl+L's case starts from right alignment and the others from left, so the untouched third
    // paragraph never already has the expected alignment.
    QTest::keyClick(&box, c.key == Qt::Key_L ? Qt::Key_R : Qt::Key_L, Qt::ControlModifier);

    // The selection covers the first two paragraphs only partly.
    select(1, 6);
    QSignalSpy changes(&box, &RichTextBox::Change);
    QTest::keyClick(&box, c.key, Qt::ControlModifier);
    EXPECT_GE(changes.count(), 1);
    const QTextDocument *doc = box.document();
    EXPECT_EQ(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.expected);
    EXPECT_EQ(doc->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.expected);
    EXPECT_NE(doc->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.expected);
    EXPECT_EQ(box.Text(), QStringLiteral("one\r\ntwo\r\nthree"));

    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, AlignmentKeys,
    ::testing::Values(AlignKey { "CtrlL", Qt::Key_L, Qt::AlignLeft },
        AlignKey { "CtrlE", Qt::Key_E, Qt::AlignHCenter }, AlignKey { "CtrlR", Qt::Key_R, Qt::AlignRight }),
    [](const ::testing::TestParamInfo<AlignKey> &info) { return std::string(info.param.name); });

TEST_F(Editing, CtrlShiftLStartsAndEndsABulletedList)
{
    box.setText(QStringLiteral("one\r\ntwo\r\nthree"));
    select(0, 6); // "one" and the start of "two"
    // The first press puts every paragraph the selection touches into one disc-bulleted list and
    // leaves "three" out.
    QTest::keyClick(&box, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);

    const QTextDocument *doc = box.document();
    const QTextList *list = doc->findBlockByNumber(0).textList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(doc->findBlockByNumber(1).textList(), list);
    EXPECT_EQ(doc->findBlockByNumber(2).textList(), nullptr);
    EXPECT_EQ(box.Text(), QStringLiteral("one\r\ntwo\r\nthree"));

    // A second press over the same selection ends the list; indent is checked too, so that leaving
    // the list leaves no indentation behind.
    QTest::keyClick(&box, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc->findBlockByNumber(i).textList(), nullptr) << "block " << i;
        EXPECT_EQ(doc->findBlockByNumber(i).blockFormat().indent(), 0) << "block " << i;
    }
}

// One press of a font size key: size before, direction, size after.
struct SizeStep
{
    double from;
    bool larger;
    double to;
};

void PrintTo(const SizeStep &c, std::ostream *os)
{
    *os << c.from << (c.larger ? " up to " : " down to ") << c.to;
}

class FontSizeKeys : public Editing, public ::testing::WithParamInterface<SizeStep>
{ };

// A size off the usual steps still moves to one, as 13 goes up to 14; stepping down from 1 leaves
// 1, and the selection must keep its five characters.
TEST_P(FontSizeKeys, StepThroughTheUsualSizes)
{
    const SizeStep &c = GetParam();
    select(0, 5);
    box.setSelFontSize(c.from);
    QTest::keyClick(&box, c.larger ? Qt::Key_Greater : Qt::Key_Less, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box.SelFontSize(), c.to);
    EXPECT_EQ(box.SelLength(), 5);
}

INSTANTIATE_TEST_SUITE_P(Steps, FontSizeKeys,
    ::testing::Values(SizeStep { 10, true, 11 }, SizeStep { 12, true, 14 }, SizeStep { 13, true, 14 },
        SizeStep { 28, true, 36 }, SizeStep { 72, true, 80 }, SizeStep { 14, false, 12 },
        SizeStep { 36, false, 28 }, SizeStep { 80, false, 72 }, SizeStep { 8, false, 7 },
        SizeStep { 1, false, 1 }));

// " text", including its leading space, is set to 20 and "plain" to 10; one press over both must
// step each from its own size, 10 to 11 and 20 to 22, rather than give the whole selection one
// size.
TEST_F(Editing, FontSizeKeysStepEachPartOfAMixedSelectionFromItsOwnSize)
{
    select(0, 5);
    box.setSelFontSize(10);
    select(5, 5);
    box.setSelFontSize(20);
    select(0, 10);
    QTest::keyClick(&box, Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier);
    select(0, 5);
    EXPECT_EQ(box.SelFontSize(), 11);
    select(5, 5);
    EXPECT_EQ(box.SelFontSize(), 22);

    // One undo step takes back the whole keystroke.
    select(0, 0);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    select(0, 5);
    EXPECT_EQ(box.SelFontSize(), 10);
    select(5, 5);
    EXPECT_EQ(box.SelFontSize(), 20);
}

TEST_F(Editing, DeleteAndUndoKeys)
{
    box.setSelStart(0);
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.Text(), QStringLiteral("lain text"));
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("plain text"));
}

// Offsets 5 to 8 are "two"; cutting it leaves the paragraph break before it, so the text becomes
// "one\r\n".
TEST_F(Editing, CutAndPasteKeepTheFormatting)
{
    box.setText(QStringLiteral("one\r\ntwo"));
    select(5, 3);
    box.setSelBold(true);
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("one\r\n"));

    box.setSelStart(0);
    // Pasting at 0 puts the cut text in front of "one", and it must come back still bold, with
    // "one" still not.
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("twoone\r\n"));
    select(0, 3);
    EXPECT_TRUE(box.SelBold());
    select(3, 3);
    EXPECT_FALSE(box.SelBold());

    select(0, 3);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    box.setSelStart(box.TextLength());
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("twoone\r\ntwo"));
}

// An HTML table and image on the clipboard paste as text only: no paragraph breaks from the table,
// no child frames, which is how a QTextDocument holds tables, and no object replacement character,
// which stands for an image.
TEST_F(Editing, PastedHtmlBringsOnlyItsText)
{
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<table border=1><tr><td>cell</td></tr></table><img src=\"x.png\">"));
    QGuiApplication::clipboard()->setMimeData(mime);
    box.setSelStart(0);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(box.Text().startsWith(QStringLiteral("cell"))) << box.Text().toStdString();
    EXPECT_EQ(box.Text().count(QStringLiteral("\r\n")), 0) << box.Text().toStdString();
    EXPECT_TRUE(box.Text().endsWith(QStringLiteral("plain text")));
    EXPECT_TRUE(box.document()->rootFrame()->childFrames().isEmpty());
    EXPECT_FALSE(box.Text().contains(QChar::ObjectReplacementCharacter));
}

// U+2028 becomes a real paragraph break written as CR LF, and TextLength then agrees with the
// length of Text(), counting both characters.
TEST_F(Editing, PastedLineSeparatorsBecomeParagraphs)
{
    auto *mime = new QMimeData;
    mime->setText(QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b"));
    QGuiApplication::clipboard()->setMimeData(mime);
    box.setSelStart(0);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("a\r\nbplain text"));
    EXPECT_EQ(box.TextLength(), box.Text().size());
}

// Shift+Enter must split the paragraph, not break the line inside it: two blocks, and a length of
// 5 + 2 + 5 = 12 with the break counted as CR LF.
TEST_F(Editing, ShiftEnterMakesAParagraphBreak)
{
    box.setSelStart(5);
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("plain\r\n text"));
    EXPECT_EQ(box.document()->blockCount(), 2);
    EXPECT_EQ(box.TextLength(), 12);
}

// The handler gets the code by reference; setting it to 0 discards the key, so the A never reaches
// the text while the B does.
TEST_F(Editing, KeyDownReportsWindowsCodesAndCanDiscardTheKey)
{
    box.setText(QString());
    std::vector<std::pair<int, int>> seen;
    QObject::connect(&box, &RichTextBox::KeyDown, &box, [&](int &keyCode, int shift) {
        seen.emplace_back(keyCode, shift);
        if (keyCode == 'A')
            keyCode = 0;
    });
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_EQ(box.Text(), QString());
    QTest::keyClick(&box, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(box.Text().compare(QStringLiteral("b"), Qt::CaseInsensitive), 0) << box.Text().toStdString();
    QTest::keyClick(&box, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Escape, Qt::AltModifier);

    // The modifier keys go down first and are reported too, as a keyboard sends them.
    const std::vector<std::pair<int, int>> expected { { 'A', 0 }, { 16, 1 }, { 'B', 1 }, { 16, 1 }, { 17, 3 },
        { 116, 3 }, { 18, 4 }, { 27, 4 } };
    // 16, 17 and 18 are the Shift, Control and Alt codes, and 116 and 27 are F5 and Escape; the
    // second number adds 1 for Shift, 2 for Ctrl and 4 for Alt, so Control pressed while Shift is
    // down reports 3.
    EXPECT_EQ(seen, expected);
}

// Each row is a Qt key and modifiers with the Windows virtual-key code KeyDown must report: keypad
// keys get their own codes, as keypad 7 is 103 and keypad minus 109 against 189, while a shifted
// character reports the key that carries it, so > is 190 like the period and ! is '1'.
TEST(RichTextBoxKeys, KeyDownReportsTheVirtualKeyOfEveryKindOfKey)
{
    struct Row
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    const Row rows[] = {
        { Qt::Key_A, Qt::NoModifier, 65 },
        { Qt::Key_Z, Qt::ShiftModifier, 90 },
        { Qt::Key_0, Qt::NoModifier, 48 },
        { Qt::Key_7, Qt::KeypadModifier, 103 },
        { Qt::Key_F1, Qt::NoModifier, 112 },
        { Qt::Key_F12, Qt::NoModifier, 123 },
        { Qt::Key_Escape, Qt::NoModifier, 27 },
        { Qt::Key_Return, Qt::NoModifier, 13 },
        { Qt::Key_Enter, Qt::KeypadModifier, 13 },
        { Qt::Key_Delete, Qt::NoModifier, 46 },
        { Qt::Key_Left, Qt::NoModifier, 37 },
        { Qt::Key_Up, Qt::NoModifier, 38 },
        { Qt::Key_Right, Qt::NoModifier, 39 },
        { Qt::Key_Down, Qt::NoModifier, 40 },
        { Qt::Key_Home, Qt::NoModifier, 36 },
        { Qt::Key_PageDown, Qt::NoModifier, 34 },
        { Qt::Key_Greater, Qt::ShiftModifier, 190 },
        { Qt::Key_Period, Qt::NoModifier, 190 },
        { Qt::Key_Less, Qt::ShiftModifier, 188 },
        { Qt::Key_Exclam, Qt::ShiftModifier, '1' },
        { Qt::Key_Minus, Qt::KeypadModifier, 109 },
        { Qt::Key_Minus, Qt::NoModifier, 189 },
        { Qt::Key_Asterisk, Qt::ShiftModifier, '8' },
        { Qt::Key_BraceLeft, Qt::ShiftModifier, 219 },
        { Qt::Key_Menu, Qt::NoModifier, 93 },
        { Qt::Key_unknown, Qt::NoModifier, 0 },
    };
    RichTextBox box;
    int reported = -1;
    // Discarded once seen, so that no key edits the box.
    QObject::connect(&box, &RichTextBox::KeyDown, &box, [&](int &keyCode, int) {
        reported = keyCode;
        keyCode = 0;
    });
    for (const Row &row : rows) {
        reported = 0; // a key without a code is not reported at all
        QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers);
        // The press goes straight to the box with no window shown and no release.
        QCoreApplication::sendEvent(&box, &press);
        EXPECT_EQ(reported, row.code) << "Qt key 0x" << std::hex << row.key;
    }
    EXPECT_EQ(box.Text(), QString());
}

// Buttons report 1 for left and 2 for right, modifiers 1 for Shift and 2 for Ctrl, and the
// position in twips, 1440 per inch, measured from the box's own corner rather than the viewport's.
TEST(RichTextBoxMouse, ReportsButtonsModifiersAndTwipsFromTheWidgetCorner)
{
    RichTextBox box;
    box.resize(300, 200);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    std::vector<std::vector<int>> down, up;
    QObject::connect(&box, &RichTextBox::MouseDown, &box, [&](int button, int shift, int x, int y) {
        down.push_back({ button, shift, x, y });
    });
    QObject::connect(&box, &RichTextBox::MouseUp, &box, [&](int button, int shift, int x, int y) {
        up.push_back({ button, shift, x, y });
    });

    const QPoint inViewport(40, 25);
    const QPoint inWidget = box.viewport()->mapTo(&box, inViewport);
    // The viewport sits inside the frame, so the two corners differ.
    ASSERT_NE(inWidget, inViewport);
    // Pixels from the widget corner become twips by 1440 divided by the logical DPI: at 96 DPI a
    // point 50 pixels in is 750 twips.
    const int x = qRound(inWidget.x() * 1440.0 / box.logicalDpiX());
    const int y = qRound(inWidget.y() * 1440.0 / box.logicalDpiY());

    QTest::mousePress(box.viewport(), Qt::LeftButton, Qt::ShiftModifier, inViewport);
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, Qt::ShiftModifier, inViewport);
    QTest::mousePress(box.viewport(), Qt::RightButton, Qt::ControlModifier, inViewport);
    QTest::mouseRelease(box.viewport(), Qt::RightButton, Qt::ControlModifier, inViewport);

    const std::vector<std::vector<int>> expected { { 1, 1, x, y }, { 2, 2, x, y } };
    EXPECT_EQ(down, expected);
    EXPECT_EQ(up, expected);
}

// A right margin of 0 wraps at the widget width; a margin far wider than the widget keeps the 1000
// characters on one line and gives the horizontal scroll bar a range.
TEST(RichTextBoxView, RightMarginSwitchesWrapping)
{
    RichTextBox box;
    box.resize(300, 200);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setText(QStringLiteral("word ").repeated(200));

    // Asking the layout for the block's rectangle lays the block out first, so its lines can be
    // counted.
    auto lineCount = [&] {
        const QTextBlock block = box.document()->firstBlock();
        box.document()->documentLayout()->blockBoundingRect(block);
        return block.layout()->lineCount();
    };

    box.setRightMargin(0);
    EXPECT_EQ(box.RightMargin(), 0);
    EXPECT_EQ(box.lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_GT(lineCount(), 1);

    box.setRightMargin(300000);
    EXPECT_EQ(box.RightMargin(), 300000);
    EXPECT_EQ(lineCount(), 1);
    EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);

    box.setRightMargin(0);
    EXPECT_GT(lineCount(), 1);
}

// 255 + 256 * 128 is red 255, green 128, blue 0 in the r + 256 g + 65536 b form, and it must land
// on the Base role of the viewport palette.
TEST(RichTextBoxView, BackColorIsTheViewportBackground)
{
    RichTextBox box;
    box.setBackColor(255 + 256 * 128); // red 255, green 128, blue 0
    EXPECT_EQ(box.BackColor(), 255 + 256 * 128);
    EXPECT_EQ(box.viewport()->palette().color(QPalette::Base), QColor(255, 128, 0));
}

} // namespace
