// The tab entry dialog, offscreen, opened from the configuration dialog of a real main window.
#include "ConfigDialogFixture.h"

#include "config/ColorText.h"
#include "config/ui/ColorPicker.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace quillet;
using namespace quillet::test;

namespace {

using Answer = platform::Desktop::Answer;

// Fixture for the entry dialog, built on ConfigDialogTest, which provides start, openConfig,
// config, entry, state, path, messages, listLines and the fake desktop. Each test starts a real
// main window from a configuration text, opens the configuration dialog, and reaches the entry
// dialog through its Add or Edit command. Entries added to the three-note configuration land at
// index 3.
class AddFileTest : public ConfigDialogTest
{
protected:
    // The configuration dialog open on the three notes, the entry dialog opened by Add.
    void openAdd()
    {
        // The three-note configuration sets LastTabIndex to 2, so a refused or cancelled entry
        // shows up as LastTabIndex still being 2 and the list still holding 3 lines.
        start(QByteArray(ThreeTabs));
        openConfig();
        config->mAdd_Click();
        // A fatal assertion inside a helper only returns from the helper, so a test that calls
        // openAdd carries on after a failure here and reports its own failures too.
        ASSERT_TRUE(entry().isVisible());
    }

    void openEdit(int line)
    {
        start(QByteArray(ThreeTabs));
        openConfig();
        // Removing any backup of one.txt first means the edit test's closing check, that Edit
        // makes no backup, cannot be satisfied or spoiled by a file left behind earlier.
        QFile::remove(path(QStringLiteral("one.txt.bak")));
        // Row 0 is the note described as One, row 2 the note in three.rtf, as the Edit tests below
        // rely on.
        config->List1->setCurrentRow(line);
        config->mEdit_Click();
        ASSERT_TRUE(entry().isVisible());
        ASSERT_TRUE(entry().EditMode);
    }

    // The dialog shows and stores paths with the platform's separators, so every expected path is
    // converted the same way before it is compared.
    QString native(const QString &name) const { return QDir::toNativeSeparators(path(name)); }
};

TEST_F(AddFileTest, ANewDialogStartsFromItsDefaults)
{
    openAdd();
    AddFile &d = entry();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Add File"));
    EXPECT_EQ(d.Text2->text(), QStringLiteral("NewFile"));
    EXPECT_EQ(d.Text1->text(), native(QStringLiteral("NewFile.txt")));
    EXPECT_EQ(d.Text3->text(), QStringLiteral("filename.txt"));
    // The label names the folder a new file is created in, with a trailing separator.
    EXPECT_EQ(d.Label3->text(),
        QStringLiteral("Create new file in: ") + QDir::toNativeSeparators(folder.path()) + QDir::separator());
    EXPECT_TRUE(d.Check2->isChecked());
    EXPECT_FALSE(d.Check1->isChecked());
    EXPECT_FALSE(d.Encryption->isChecked());
    // The text colour starts as a system colour value, not as fixed RGB; a later test shows OK
    // stores it as the scheme's button text.
    EXPECT_EQ(d.sampleTextColor(), SystemButtonText);
    // The background is chosen at random for each opening, so only the range is checked. Every
    // channel from 128 to 255 gives a light colour behind the sample text.
    const RgbChannels back = SplitRGB(d.sampleBackColor());
    for (qint16 channel : { back.red, back.green, back.blue }) {
        EXPECT_GE(channel, 128);
        EXPECT_LE(channel, 255);
    }
    // Label2 is the sample; its background follows sampleBackColor, converted with qColorFromRgb.
    EXPECT_EQ(d.Label2->palette().color(QPalette::Window), qColorFromRgb(d.sampleBackColor()));
    EXPECT_EQ(d.Label2->font().family(), QStringLiteral("Arial"));
}

TEST_F(AddFileTest, EscapeStoresNothingAndTheNextOpeningStartsAfresh)
{
    openAdd();
    entry().Text2->setText(QStringLiteral("Scratch"));
    QTest::keyClick(entry().Text2, Qt::Key_Escape);
    EXPECT_FALSE(entry().isVisible());
    EXPECT_EQ(config->List1->count(), 3);
    EXPECT_EQ(state.LastTabIndex, 2);
    // Add on the same configuration dialog reuses the entry dialog, so the defaults must be set
    // again on every opening.
    config->mAdd_Click();
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("NewFile"));
}

// Escape closes a dialog as it goes down; it comes up in the window that has the keyboard then.
struct StrayEscapeCase
{
    const char *name;
    // Each case opens a dialog on top of the entry dialog and has it cancelled, leaving only the
    // key release of Escape to arrive.
    std::function<void(AddFile &)> openAndEscape; // opens a dialog from the entry dialog; Escape cancels it
};

// Lets googletest print a case by its name in failure messages.
void PrintTo(const StrayEscapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class StrayEscape : public AddFileTest, public ::testing::WithParamInterface<StrayEscapeCase>
{ };

// The stray release is the one Escape leaves behind after closing the top dialog on its press; it
// must neither close the entry dialog nor clear what was typed.
TEST_P(StrayEscape, ClosingADialogOnTopWithEscapeLeavesTheEntryDialogOpen)
{
    openAdd();
    // Makes the Password case's question answer no, so ticking Encryption opens a question and
    // nothing is decrypted.
    session->passwordGiven = false;
    entry().Text2->setText(QStringLiteral("Typed so far"));
    GetParam().openAndEscape(entry());
    // Only a release is sent, with no press first, as when the press went to the dialog that has
    // just closed.
    QTest::keyRelease(entry().Text2, Qt::Key_Escape);
    EXPECT_TRUE(entry().isVisible());
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("Typed so far"));

    // Escape pressed in the entry dialog itself still closes it.
    QTest::keyClick(entry().Text2, Qt::Key_Escape);
    EXPECT_FALSE(entry().isVisible());
}

// The three cases are the colour dialog, the file dialog, and the password question raised by
// ticking Encryption; the last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Dialogs, StrayEscape,
    ::testing::Values(StrayEscapeCase { "BackgroundColour", [](AddFile &d) { d.mColor_Click(); } },
        StrayEscapeCase { "Browse", [](AddFile &d) { d.mBrowse_Click(); } },
        StrayEscapeCase { "Password", [](AddFile &d) { d.Encryption->setChecked(true); } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AddFileTest, EveryOpeningStartsInTheDescription)
{
    openAdd();
    entry().Text3->setFocus();
    // Checking that the focus really moved makes the later check prove that the next opening puts
    // it back on the description.
    ASSERT_EQ(entry().focusWidget(), entry().Text3);
    QTest::keyClick(entry().Text3, Qt::Key_Escape);
    ASSERT_FALSE(entry().isVisible());

    config->mAdd_Click();
    EXPECT_EQ(entry().focusWidget(), entry().Text2);
    // Typing replaces the proposed description.
    EXPECT_EQ(entry().Text2->selectedText(), QStringLiteral("NewFile"));

    // The focus is moved to the path box and the dialog closed without Escape, a second way out
    // that must also be undone on the next opening.
    entry().Text1->setFocus();
    entry().close();
    config->List1->setCurrentRow(0);
    // Edit also starts in the description, with the entry's own text selected.
    config->mEdit_Click();
    EXPECT_EQ(entry().focusWidget(), entry().Text2);
    EXPECT_EQ(entry().Text2->selectedText(), QStringLiteral("One"));
}

// Adding a file that already exists copies it byte for byte to a .bak beside it, lists it with the
// mark that Check1 sets, and fills a new TabEntry at index 3.
TEST_F(AddFileTest, AddingAnExistingFileBacksItUpAndListsItMarked)
{
    openAdd();
    writeFile(QStringLiteral("list.txt"), "milk\r\neggs\r\n");
    entry().Text1->setText(native(QStringLiteral("list.txt")));
    entry().Text2->setText(QStringLiteral("Shopping"));
    entry().Check1->setChecked(true);
    entry().mOK_Click();
    EXPECT_FALSE(entry().isVisible());
    EXPECT_EQ(readFile(QStringLiteral("list.txt.bak")), QByteArray("milk\r\neggs\r\n"));
    EXPECT_EQ(listLines().last(), QStringLiteral("[x] Shopping"));
    ASSERT_EQ(state.LastTabIndex, 3);
    const TabEntry &tab = state.TabEntry[3];
    EXPECT_EQ(tab.Description, QStringLiteral("Shopping"));
    EXPECT_EQ(form->Label3[3]->text(), QStringLiteral("Shopping"));
    EXPECT_EQ(tab.FilePath, native(QStringLiteral("list.txt")));
    EXPECT_TRUE(tab.AskToSave);
    EXPECT_EQ(tab.FileType, QStringLiteral("txt"));
    // The stored background is the sample's colour turned into colour text.
    EXPECT_EQ(tab.BackColor, colorText(entry().sampleBackColor()));
    EXPECT_EQ(tab.CaretPos, 0);
    EXPECT_TRUE(tab.Bookmarks.isEmpty());
    EXPECT_FALSE(tab.Encrypted);

    // The configuration dialog's OK shows it and writes it.
    config->ConfOK_Click();
    // Only the start of the saved line is compared: the Tab: key, the description, then
    // tab-separated fields including the native path and the type.
    EXPECT_TRUE(
        readFile(QStringLiteral("Quillet.cfg"))
            .contains(("Tab:Shopping\t1\t" + native(QStringLiteral("list.txt")) + "\t1\ttxt\t").toUtf8()));
    // The strip's label for the new entry is checked visible only after the configuration dialog's
    // OK.
    EXPECT_TRUE(form->Label3[3]->isVisible());
}

// The type comes from the extension, and a file with the exe extension is registered without a
// .bak copy.
TEST_F(AddFileTest, AnExecutableGetsNoBackupCopy)
{
    openAdd();
    writeFile(QStringLiteral("tool.exe"), "MZ");
    entry().Text1->setText(native(QStringLiteral("tool.exe")));
    entry().Check2->setChecked(false);
    entry().mOK_Click();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tool.exe.bak"))));
    EXPECT_EQ(state.TabEntry[3].FileType, QStringLiteral("exe"));
}

// A path that does not exist yet is created with one line, New file: followed by the full path and
// CRLF, and then backed up like any added file.
TEST_F(AddFileTest, OkOnAMissingFileCreatesItNamingItsFullPath)
{
    openAdd();
    const QString draft = native(QStringLiteral("draft.txt"));
    entry().Text1->setText(draft);
    entry().mOK_Click();
    EXPECT_EQ(readFile(QStringLiteral("draft.txt")), ("New file:" + draft + "\r\n").toUtf8());
    EXPECT_EQ(readFile(QStringLiteral("draft.txt.bak")), readFile(QStringLiteral("draft.txt")));
    EXPECT_EQ(state.TabEntry[3].FilePath, draft);
}

// When the file cannot be created, one message is shown, the dialog stays open and no entry is
// added.
TEST_F(AddFileTest, AFileThatCannotBeCreatedIsReportedAndNothingIsAdded)
{
    openAdd();
    const QString inMissingFolder = native(QStringLiteral("no-such-folder/x.txt"));
    entry().Text1->setText(inMissingFolder);
    entry().mOK_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("Could not create")));
    EXPECT_TRUE(entry().isVisible());
    EXPECT_EQ(config->List1->count(), 3);
    EXPECT_EQ(state.LastTabIndex, 2);
}

TEST_F(AddFileTest, CreateAndAutoNameFindsTheNextFreeName)
{
    openAdd();
    writeFile(QStringLiteral("notes.txt"), "old");
    writeFile(QStringLiteral("notes-01.txt"), "older");
    entry().Text3->setText(QStringLiteral("notes"));
    entry().Command2_Click();
    EXPECT_EQ(entry().Text3->text(), QStringLiteral("notes-02.txt"));
    EXPECT_EQ(readFile(QStringLiteral("notes-02.txt")), QByteArray("New file:notes-02.txt\r\n"));
    // Then OK ran: the new file is the new entry.
    EXPECT_FALSE(entry().isVisible());
    EXPECT_EQ(state.TabEntry[3].FilePath, native(QStringLiteral("notes-02.txt")));
    EXPECT_EQ(state.TabEntry[3].Description, QStringLiteral("notes-02.txt"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("notes-02.txt.bak"))));
    // The older file of the same name is left as it was.
    EXPECT_EQ(readFile(QStringLiteral("notes.txt")), QByteArray("old"));
}

// A name that climbs out of the folder is refused with one message, and nothing is written in the
// parent folder.
TEST_F(AddFileTest, CreateRefusesANameWithAFolder)
{
    openAdd();
    entry().Text3->setText(QStringLiteral("../escape.txt"));
    entry().Command2_Click();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("../escape.txt"))));
    EXPECT_TRUE(entry().isVisible());
}

// One type case: the file written and chosen, the state of the Check2 box, and the type OK must
// store.
struct TypeCase
{
    const char *name;
    const char *file;
    bool textBox;
    const char *expected;
};

void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileTypeTest : public AddFileTest, public ::testing::WithParamInterface<TypeCase>
{ };

// Each case writes the file first so that OK takes the existing-file path rather than creating
// one.
TEST_P(FileTypeTest, OkStoresTheType)
{
    openAdd();
    writeFile(QString::fromLatin1(GetParam().file), "x");
    entry().Text1->setText(native(QString::fromLatin1(GetParam().file)));
    entry().Check2->setChecked(GetParam().textBox);
    entry().mOK_Click();
    EXPECT_EQ(state.TabEntry[3].FileType, QString::fromLatin1(GetParam().expected));
}

// An .enc ending gives the enc type whether or not Check2 is ticked; a ticked rtf is stored as
// txt.
INSTANTIATE_TEST_SUITE_P(Paths, FileTypeTest,
    ::testing::Values(TypeCase { "rtf_unticked", "plan.rtf", false, "rtf" },
        TypeCase { "enc_unticked", "diary.rtf.enc", false, "enc" },
        TypeCase { "rtf_ticked_is_text", "plan.rtf", true, "txt" },
        // Cipher bytes read as text would be shown as garbage and saved over the note.
        TypeCase { "encrypted_text_file_ticked", "diary.txt.enc", true, "enc" }),
    [](const auto &info) { return std::string(info.param.name); });

// A name with no folder is created in the test folder, and with no extension the whole name
// becomes the stored type.
TEST_F(AddFileTest, AShortBareNameIsANoteInTheProgramFolder)
{
    openAdd();
    entry().Text1->setText(QStringLiteral("ab"));
    entry().Check2->setChecked(false);
    entry().mOK_Click();
    EXPECT_FALSE(entry().isVisible());
    EXPECT_EQ(readFile(QStringLiteral("ab")), QByteArray("New file:ab\r\n"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("ab.bak"))));
    EXPECT_EQ(state.TabEntry[3].FileType, QStringLiteral("ab"));
}

// One refusal case: the description and file typed, and a piece of the single message expected.
struct RefusalCase
{
    const char *name;
    QString description;
    QString file;
    const char *messagePart;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusalTest : public AddFileTest, public ::testing::WithParamInterface<RefusalCase>
{ };

// A refused entry shows exactly one message, keeps the dialog open, adds nothing and creates no
// file.
TEST_P(RefusalTest, OkRefusesWhatQuilletCfgCannotHold)
{
    openAdd();
    entry().Text2->setText(GetParam().description);
    // An empty file name is kept empty, since turning it into a path would name the folder itself.
    entry().Text1->setText(GetParam().file.isEmpty() ? QString() : native(GetParam().file));
    entry().mOK_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QString::fromLatin1(GetParam().messagePart)))
        << messages().first().toStdString();
    EXPECT_TRUE(entry().isVisible());
    EXPECT_EQ(config->List1->count(), 3);
    EXPECT_EQ(state.LastTabIndex, 2);
    if (!GetParam().file.isEmpty()) {
        EXPECT_FALSE(QFile::exists(path(GetParam().file)));
    }
}

// The cases cover a tab character in the description, the entry key TAB: and the setting key
// hotkey= inside it, the entry key inside the path, and no file at all.
INSTANTIATE_TEST_SUITE_P(Texts, RefusalTest,
    ::testing::Values(RefusalCase { "tab_in_description", "a\tb", "n1.txt", "a TAB" },
        RefusalCase { "entry_key_in_description", "My TAB: list", "n2.txt", "\"TAB:\"" },
        RefusalCase { "setting_key_in_description", "hotkey=x", "n3.txt", "\"hotkey=\"" },
        RefusalCase { "key_in_path", "Notes", "Tab:n4.txt", "path" },
        RefusalCase { "no_file", "Notes", "", "Choose the note's file" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AddFileTest, ATwentySecondEntryIsRefused)
{
    // The configuration lists MaxTabs entries, all pointing at one.txt, so the list is full before
    // Add.
    QByteArray cfg = "Position=Top\r\n";
    for (int i = 0; i < MaxTabs; ++i)
        cfg += "Tab:N" + QByteArray::number(i) + "\t1\tone.txt\t0\ttxt\t1-2-3\t0-0-0\t0\t0\r\n";
    start(cfg);
    openConfig();
    ASSERT_EQ(state.LastTabIndex, MaxTabs - 1);
    config->mAdd_Click();
    entry().Text1->setText(native(QStringLiteral("more.txt")));
    entry().mOK_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("at most 21")));
    EXPECT_EQ(state.LastTabIndex, MaxTabs - 1);
    EXPECT_EQ(config->List1->count(), MaxTabs);
    // The file is not created, so the limit is checked before anything is written.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("more.txt"))));
}

// Editing row 0 shows its stored values; OK applies the new description and tick, keeps the
// bookmarks 0-5, sets the caret to 0 and leaves EditMode.
TEST_F(AddFileTest, EditShowsTheEntryAndOkKeepsItsBookmarksButNotItsCaret)
{
    openEdit(0);
    AddFile &d = entry();
    EXPECT_EQ(d.Text1->text(), QStringLiteral("one.txt"));
    EXPECT_EQ(d.Text2->text(), QStringLiteral("One"));
    EXPECT_FALSE(d.Check1->isChecked());
    EXPECT_TRUE(d.Check2->isChecked());
    // The colour values in this file pack red + 256 × green + 65536 × blue, so 255 is the red that
    // is stored as 255-0-0.
    EXPECT_EQ(d.sampleBackColor(), 255);
    EXPECT_EQ(d.sampleTextColor(), 0);
    d.Text2->setText(QStringLiteral("First"));
    d.Check1->setChecked(true);
    d.mOK_Click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.EditMode);
    EXPECT_EQ(listLines(), (QStringList { "[x] First", "[ ] Two", "[x] Three" }));
    const TabEntry &tab = state.TabEntry[0];
    EXPECT_EQ(tab.Description, QStringLiteral("First"));
    EXPECT_EQ(form->Label3[0]->text(), QStringLiteral("First"));
    EXPECT_TRUE(tab.AskToSave);
    EXPECT_EQ(tab.BackColor, QStringLiteral("255-0-0"));
    EXPECT_EQ(tab.TextColor, QStringLiteral("0-0-0"));
    EXPECT_EQ(tab.CaretPos, 0);
    EXPECT_EQ(tab.Bookmarks, QStringLiteral("0-5"));
    EXPECT_EQ(state.LastTabIndex, 2);
    // Only adding an entry makes a backup, so none appears after Edit.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("one.txt.bak")))); // only a new entry is backed up here
}

TEST_F(AddFileTest, EditingAnEntryWithoutATextColourTakesBlack)
{
    // Replacing the triple 0-0-128 with a word leaves row 1 with a text colour that is not in
    // R-G-B form.
    start(QByteArray(ThreeTabs).replace("0-0-128", "blue"));
    openConfig();
    config->List1->setCurrentRow(1);
    config->mEdit_Click();
    // Opening the dialog rewrites the state's text colour to black straight away, before any OK.
    EXPECT_EQ(state.TabEntry[1].TextColor, QStringLiteral("0-0-0"));
    EXPECT_EQ(entry().sampleTextColor(), 0);
    // 256 × 255 is green at full strength, with red and blue at 0.
    EXPECT_EQ(entry().sampleBackColor(), 256 * 255);
    EXPECT_TRUE(entry().Check1->isChecked());
}

TEST_F(AddFileTest, ColoursComeFromTheColourDialogAndCancelKeepsThem)
{
    openAdd();
    const qint32 randomBack = entry().sampleBackColor();
    // The fake colour dialog answers in turn: first orange, then nullopt, which stands for Cancel.
    fake.desktop.colorDialogAnswers = { QColor(255, 128, 0), std::nullopt };
    entry().mColor_Click();
    // Each dialog opens on the colour it changes.
    EXPECT_EQ(fake.desktop.lastColorDialogStart, qColorFromRgb(randomBack));
    // Orange packs to 255 + 256 × 128.
    EXPECT_EQ(entry().sampleBackColor(), 255 + 256 * 128);
    entry().mColor_Click(); // cancelled
    // After the cancel, the sample keeps orange, and the next dialog opened on orange as well.
    EXPECT_EQ(fake.desktop.lastColorDialogStart, QColor(255, 128, 0));
    EXPECT_EQ(entry().sampleBackColor(), 255 + 256 * 128);

    fake.desktop.colorDialogAnswers = { QColor(0, 0, 128) };
    // Command1 sets the text colour: its dialog starts from the palette's button text, and a
    // warning comes first.
    entry().Command1_Click();
    EXPECT_EQ(fake.desktop.lastColorDialogStart, QApplication::palette().color(QPalette::ButtonText));
    EXPECT_EQ(fake.effects.filter(QStringLiteral("messageBox")),
        QStringList {
            "messageBox: Changing text color will double the time it takes to load the text file!!!" });
    // Navy, 0-0-128, packs to 128 × 65536.
    EXPECT_EQ(entry().sampleTextColor(), 128 * 65536);
    EXPECT_EQ(entry().Label2->palette().color(QPalette::WindowText), QColor(0, 0, 128));

    entry().Text1->setText(native(QStringLiteral("one.txt")));
    entry().mOK_Click();
    EXPECT_EQ(state.TabEntry[3].BackColor, QStringLiteral("255-128-0"));
    EXPECT_EQ(state.TabEntry[3].TextColor, QStringLiteral("0-0-128"));
}

TEST_F(AddFileTest, AnUnchangedTextColourIsStoredAsTheSchemesButtonText)
{
    const QPalette saved = QApplication::palette();
    QPalette scheme = saved;
    scheme.setColor(QPalette::Active, QPalette::ButtonText, QColor(10, 20, 30));
    // The scheme's button text is changed before the dialog opens and restored right after OK, so
    // later tests run with the palette they started with.
    QApplication::setPalette(scheme);
    openAdd();
    entry().Text1->setText(native(QStringLiteral("one.txt")));
    entry().mOK_Click();
    QApplication::setPalette(saved);
    // An untouched text colour is resolved to the active scheme's button text when OK stores it.
    EXPECT_EQ(state.TabEntry[3].TextColor, QStringLiteral("10-20-30"));
}

TEST_F(AddFileTest, AColourThatCannotBeTranslatedIsReportedAndStoredBlack)
{
    openAdd();
    entry().setSampleTextColor(systemColor(25)); // no system colour has this index
    entry().Text1->setText(native(QStringLiteral("one.txt")));
    entry().mOK_Click();
    // The failed conversion shows one message and the entry gets black.
    EXPECT_EQ(messages(), QStringList { "messageBox: Conversion failed!" });
    EXPECT_EQ(state.TabEntry[3].TextColor, QStringLiteral("0-0-0"));
}

TEST_F(AddFileTest, BrowsingToAMissingNameWithoutExtensionAddsTxt)
{
    openAdd();
    // The trailing spaces in the answer are dropped, and a missing name without extension gets
    // .txt.
    fake.desktop.fileDialogAnswers = { native(QStringLiteral("draft")) + QStringLiteral("  ") };
    entry().mBrowse_Click();
    // The dialog takes a name that is not there yet, typed into the folder chosen.
    EXPECT_EQ(fake.effects.first(), QStringLiteral("openFileName: Open File (new names too)"));
    EXPECT_EQ(entry().Text1->text(), native(QStringLiteral("draft.txt")));
    // The description is taken from the chosen file's name, and the .txt ending ticks Check2.
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("draft.txt"));
    EXPECT_TRUE(entry().Check2->isChecked());
}

TEST_F(AddFileTest, BrowsingToAnExistingFileTakesItAsItIs)
{
    openAdd();
    fake.desktop.fileDialogAnswers = { native(QStringLiteral("three.rtf")) };
    entry().mBrowse_Click();
    EXPECT_EQ(entry().Text1->text(), native(QStringLiteral("three.rtf")));
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("three.rtf"));
    // An rtf file leaves Check2 and Encryption unticked.
    EXPECT_FALSE(entry().Check2->isChecked());
    EXPECT_FALSE(entry().Encryption->isChecked());

    // No answer is queued for this second dialog, so it counts as a cancel.
    entry().mBrowse_Click(); // cancelled
    EXPECT_EQ(entry().Text1->text(), native(QStringLiteral("three.rtf")));
}

TEST_F(AddFileTest, FilesDroppedOnThePathBoxFillTheEntry)
{
    openAdd();
    QMimeData data;
    // Two files are dropped; only the first one fills the entry.
    data.setUrls({ QUrl::fromLocalFile(path(QStringLiteral("Plan.TXT"))),
        QUrl::fromLocalFile(path(QStringLiteral("x.rtf"))) });
    // A drop reaches only the widget the drag entered.
    QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(entry().Text1, &enter);
    // The drag has to be accepted on entering, or the drop would not reach the box.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(entry().Text1, &drop);
    EXPECT_EQ(entry().Text1->text(), native(QStringLiteral("Plan.TXT")));
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("Plan.TXT"));
    // The upper-case TXT extension still ticks Check2.
    EXPECT_TRUE(entry().Check2->isChecked());

    // A drop handed to the dialog directly refills the entry, and an rtf file unticks Check2.
    entry().Form_OLEDragDrop({ native(QStringLiteral("x.rtf")) });
    EXPECT_EQ(entry().Text2->text(), QStringLiteral("x.rtf"));
    EXPECT_FALSE(entry().Check2->isChecked());
}

// The password feature answers through the window's encryption session.
class EncryptionTest : public AddFileTest
{
protected:
    // Sets what the fake session's password question answers; calls records what the session was
    // asked to do.
    void askAnswers(bool answer) { session->passwordGiven = answer; }
};

// A refused password asks once and decrypts nothing; the box stays ticked and the entry's flag
// does not change.
TEST_F(EncryptionTest, ARefusedPasswordLeavesTheTickAndChangesNoFlag)
{
    openEdit(0);
    askAnswers(false);
    entry().Encryption->setChecked(true);
    EXPECT_EQ(calls, QStringList { "ask4Pass" });
    EXPECT_TRUE(entry().Encryption->isChecked());
    EXPECT_FALSE(state.TabEntry[0].Encrypted);
}

// Ticking asks for the password and then decrypts everything; the flag is set on the edited entry
// only, and only by OK.
TEST_F(EncryptionTest, TickingInEditModeDecryptsAllAndOkFlagsTheEntry)
{
    openEdit(2);
    askAnswers(true);
    entry().Encryption->setChecked(true);
    EXPECT_EQ(calls, (QStringList { "ask4Pass", "decryptAll" }));
    // Escape still cancels: nothing is flagged before OK.
    EXPECT_FALSE(state.TabEntry[2].Encrypted);
    entry().mOK_Click();
    EXPECT_TRUE(state.TabEntry[2].Encrypted);
    EXPECT_FALSE(state.TabEntry[0].Encrypted);
}

// Escape after ticking leaves the flag unset, since nothing is flagged before OK.
TEST_F(EncryptionTest, EscapeAfterTickingInEditModeFlagsNothing)
{
    openEdit(2);
    askAnswers(true);
    entry().Encryption->setChecked(true);
    QTest::keyClick(entry().Text2, Qt::Key_Escape);
    ASSERT_FALSE(entry().isVisible());
    EXPECT_FALSE(state.TabEntry[2].Encrypted);
}

// The decryption is made to fail, so after both calls the flag stays unset.
TEST_F(EncryptionTest, AFailedDecryptionChangesNoFlag)
{
    openEdit(2);
    askAnswers(true);
    session->decryptSucceeds = false;
    entry().Encryption->setChecked(true);
    EXPECT_EQ(calls, (QStringList { "ask4Pass", "decryptAll" }));
    EXPECT_FALSE(state.TabEntry[2].Encrypted);
}

// In Add mode the row selected in the list is not touched: the flag goes to the new entry at index
// 3 only.
TEST_F(EncryptionTest, InAddModeTheTickGoesToTheNewEntryOnly)
{
    openAdd();
    config->List1->setCurrentRow(0);
    askAnswers(true);
    entry().Encryption->setChecked(true);
    EXPECT_EQ(calls, (QStringList { "ask4Pass", "decryptAll" }));
    EXPECT_FALSE(state.TabEntry[0].Encrypted);
    entry().Text1->setText(native(QStringLiteral("one.txt")));
    entry().mOK_Click();
    EXPECT_TRUE(state.TabEntry[3].Encrypted);
    EXPECT_FALSE(state.TabEntry[0].Encrypted);
}

TEST_F(EncryptionTest, UntickingAnEncryptedEntryDecryptsAndDropsTheEnding)
{
    // Row 2 now points at an .enc file of the enc type.
    start(QByteArray(ThreeTabs).replace(
        "Tab:Three\t1\tthree.rtf\t0\trtf", "Tab:Three\t1\tthree.rtf.enc\t0\tenc"));
    openConfig();
    config->List1->setCurrentRow(2);
    askAnswers(true);
    config->mEdit_Click();
    // Preparing the dialog ticked the box without asking for anything.
    EXPECT_TRUE(entry().Encryption->isChecked());
    // Ticking the box while the dialog was being prepared called nothing on the session.
    EXPECT_TRUE(calls.isEmpty());
    entry().Encryption->setChecked(false);
    EXPECT_EQ(calls, (QStringList { "ask4Pass", "decryptAll" }));
    // Unticking asks, decrypts and drops the .enc ending from the path; the stored flag stays set
    // until OK clears it.
    EXPECT_EQ(entry().Text1->text(), QStringLiteral("three.rtf"));
    EXPECT_TRUE(state.TabEntry[2].Encrypted);
    entry().mOK_Click();
    EXPECT_FALSE(state.TabEntry[2].Encrypted);
}

// Browsing to an .enc file ticks Encryption and asks at once; the refusal leaves the tick, and the
// .txt ending under .enc ticks Check2.
TEST_F(EncryptionTest, BrowsingToAnEncryptedFileTicksTheBoxAndAsks)
{
    openAdd();
    askAnswers(false);
    writeFile(QStringLiteral("old.txt.enc"), "cipher");
    fake.desktop.fileDialogAnswers = { native(QStringLiteral("old.txt.enc")) };
    entry().mBrowse_Click();
    EXPECT_TRUE(entry().Encryption->isChecked());
    EXPECT_EQ(calls, QStringList { "ask4Pass" });
    EXPECT_TRUE(entry().Check2->isChecked());
}

// With the window's own session: the password question slides the editor out, which saves.
TEST_F(AddFileTest, TickingEncryptedWritesNothingTheConfigurationDialogHasNotConfirmed)
{
    start(QByteArray(ThreeTabs), true);
    openConfig();
    // A snapshot of the configuration file before anything is confirmed; every later check
    // compares against it.
    const QByteArray before = readFile(QStringLiteral("Quillet.cfg"));
    // An entry added, but the list not confirmed yet.
    config->mAdd_Click();
    entry().Text1->setText(native(QStringLiteral("list.txt")));
    entry().Text2->setText(QStringLiteral("First"));
    // The first entry exists only in the configuration dialog's list until that dialog's OK.
    entry().mOK_Click();
    // A second one, encrypted: a first password, typed twice.
    config->mAdd_Click();
    entry().Text2->setText(QStringLiteral("Second"));
    // A first password is typed twice, so the fake answers both questions with the same text.
    fake.desktop.inputBoxAnswers = { QStringLiteral("pw"), QStringLiteral("pw") };
    entry().Encryption->setChecked(true);
    ASSERT_EQ(fake.effects.filter(QStringLiteral("inputBox")).size(), 2);
    ASSERT_TRUE(form->session().known());
    // The saving done as the editor slides out must not write the unconfirmed list to the
    // configuration file.
    EXPECT_EQ(readFile(QStringLiteral("Quillet.cfg")), before);

    // Cancelling both dialogs cancels: the file and the list are as they were.
    QTest::keyClick(entry().Text2, Qt::Key_Escape);
    // Closing the configuration dialog without OK drops both added entries, so LastTabIndex is 2
    // again.
    config->close();
    EXPECT_EQ(readFile(QStringLiteral("Quillet.cfg")), before);
    EXPECT_EQ(state.LastTabIndex, 2);
}

} // namespace
