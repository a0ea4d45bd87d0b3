// rtfData's LoadFile and SaveFile: encodings kept, nothing lost, failures named and harmless.
#include "documents/ui/RichTextBox.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using quillet::RichTextBox;
using quillet::TextEncoding;

namespace {

// Each test gets its own temporary directory and a fresh box; write creates a file there from
// bytes and returns its path, and read returns a file's bytes.
class Files : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // EXPECT rather than ASSERT, since googletest's fatal assertions only work in functions
    // returning void.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    QTemporaryDir dir;
    RichTextBox box;
};

// One text file: the bytes on disk, the text the box must show and the encoding it must detect.
struct TextFileCase
{
    const char *name;
    QByteArray bytes;
    QString text;
    TextEncoding encoding;
};

void PrintTo(const TextFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextFiles : public Files, public ::testing::WithParamInterface<TextFileCase>
{ };

// Type 1 loads as plain text; the load itself raises no Change, and saving must give back the very
// bytes read, including a BOM that Text() never shows.
TEST_P(TextFiles, LoadShowsTheTextAndSaveWritesTheSameBytes)
{
    const TextFileCase &c = GetParam();
    const QString source = write(QStringLiteral("in.txt"), c.bytes);
    QSignalSpy changes(&box, &RichTextBox::Change);
    QString error;
    ASSERT_TRUE(box.LoadFile(source, 1, &error)) << error.toStdString();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(box.Text(), c.text);
    EXPECT_EQ(box.textEncoding(), c.encoding);

    const QString target = path(QStringLiteral("out.txt"));
    ASSERT_TRUE(box.SaveFile(target, 1, &error)) << error.toStdString();
    EXPECT_EQ(read(target), c.bytes);
}

// 0xE9, 0xEF and 0x80 are é, ï and € in Windows-1252; pure ASCII and an empty file give no
// evidence of an encoding, so they stay Undetermined and still round-trip.
INSTANTIATE_TEST_SUITE_P(Encodings, TextFiles,
    ::testing::Values(TextFileCase { "Windows1252", QByteArray("caf\xe9\r\nna\xefve \x80"),
                          QStringLiteral("caf\u00e9\r\nna\u00efve \u20ac"), TextEncoding::Windows1252 },
        TextFileCase { "Utf8", QByteArray("caf\xc3\xa9\r\n\xe2\x98\x83"),
            QStringLiteral("caf\u00e9\r\n\u2603"), TextEncoding::Utf8 },
        TextFileCase { "Utf8Bom", QByteArray("\xef\xbb\xbfplain\r\n"), QStringLiteral("plain\r\n"),
            TextEncoding::Utf8Bom },
        TextFileCase {
            "Ascii", QByteArray("plain\r\n"), QStringLiteral("plain\r\n"), TextEncoding::Undetermined },
        TextFileCase { "Empty", QByteArray(), QString(), TextEncoding::Undetermined }),
    [](const ::testing::TestParamInfo<TextFileCase> &info) { return std::string(info.param.name); });

// LF alone and CR alone each end a paragraph, giving three blocks.
TEST_F(Files, LoadingUsesLineEndingsOfAnyKindAsParagraphs)
{
    const QString source = write(QStringLiteral("unix.txt"), QByteArray("one\ntwo\rthree"));
    ASSERT_TRUE(box.LoadFile(source, 1));
    EXPECT_EQ(box.Text(), QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(box.document()->blockCount(), 3);
    // Saved back with CR LF, as every text file the program writes.
    ASSERT_TRUE(box.SaveFile(source, 1));
    EXPECT_EQ(read(source), QByteArray("one\r\ntwo\r\nthree"));
}

// The snowman and the emoji have no Windows-1252 byte, so the save switches the whole file to
// UTF-8 with a BOM, é becoming C3 A9, and the box remembers the new encoding; the emoji is a
// surrogate pair in the QString.
TEST_F(Files, ACharacterOutsideTheFileEncodingSavesAsUtf8WithBom)
{
    const QString source = write(QStringLiteral("ansi.txt"), QByteArray("caf\xe9"));
    ASSERT_TRUE(box.LoadFile(source, 1));
    ASSERT_EQ(box.textEncoding(), TextEncoding::Windows1252);
    box.setSelStart(box.TextLength());
    box.setSelText(QStringLiteral(" \u2603 \U0001F600"));

    ASSERT_TRUE(box.SaveFile(source, 1));
    EXPECT_EQ(
        read(source), QByteArray("\xef\xbb\xbf") + QStringLiteral("caf\u00e9 \u2603 \U0001F600").toUtf8());
    EXPECT_EQ(box.textEncoding(), TextEncoding::Utf8Bom);

    RichTextBox again;
    ASSERT_TRUE(again.LoadFile(source, 1));
    EXPECT_EQ(again.Text(), QStringLiteral("caf\u00e9 \u2603 \U0001F600"));
}

// Accented letters typed into a note: a note with no encoding yet gets that of new files, a
// file in an encoding keeps it.
struct TypedAccentsCase
{
    const char *name;
    std::optional<QByteArray> file; // none: a note never loaded from a file
    QByteArray saved; // with "na\u00efve" typed at the end
};

void PrintTo(const TypedAccentsCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypedAccents : public Files, public ::testing::WithParamInterface<TypedAccentsCase>
{ };

// With a file the note is loaded first, otherwise the box is saved without ever loading; the bytes
// are compared as spaced hex so a failure shows which byte differs.
TEST_P(TypedAccents, SaveInTheFilesEncodingOrThatOfNewFiles)
{
    const TypedAccentsCase &c = GetParam();
    const QString note = path(QStringLiteral("note.txt"));
    if (c.file) {
        ASSERT_TRUE(box.LoadFile(write(QStringLiteral("note.txt"), *c.file), 1));
    }
    box.setSelStart(box.TextLength());
    box.setSelText(QStringLiteral("na\u00efve"));
    ASSERT_TRUE(box.SaveFile(note, 1));
    EXPECT_EQ(read(note).toHex(' '), c.saved.toHex(' '));
}

// "New file:..." is what a note made in the tab entry dialog starts with.
#ifdef Q_OS_WIN
const QByteArray Naive("na\xefve");
#else
// Outside Windows a note with no encoding yet is written as UTF-8 without a BOM, so ï is C3 AF;
// the Windows build expects the single Windows-1252 byte EF instead.
const QByteArray Naive("na\xc3\xafve");
#endif
// An empty file and one holding only ASCII have no encoding yet, so they take that of new files
// like a note never loaded; a file whose bytes show an encoding keeps it, a BOM included.
INSTANTIATE_TEST_SUITE_P(Files, TypedAccents,
    ::testing::Values(TypedAccentsCase { "NewNote", std::nullopt, Naive },
        TypedAccentsCase { "EmptyFile", QByteArray(), Naive },
        TypedAccentsCase {
            "FreshNote", QByteArray("New file:note.txt\r\n"), "New file:note.txt\r\n" + Naive },
        TypedAccentsCase { "Windows1252File", QByteArray("caf\xe9 "), QByteArray("caf\xe9 na\xefve") },
        TypedAccentsCase { "Utf8File", QByteArray("caf\xc3\xa9 "), QByteArray("caf\xc3\xa9 na\xc3\xafve") },
        TypedAccentsCase {
            "Utf8BomFile", QByteArray("\xef\xbb\xbf "), QByteArray("\xef\xbb\xbf na\xc3\xafve") }),
    [](const ::testing::TestParamInfo<TypedAccentsCase> &info) { return std::string(info.param.name); });

// LoadFile with no type reads RTF: the \par becomes CR LF, and the five characters "bold " read as
// not bold because the space lies outside the bold group.
TEST_F(Files, RtfLoadsFormattedAndSavesBack)
{
    const QString source
        = write(QStringLiteral("note.rtf"), QByteArray("{\\rtf1\\ansi {\\b bold} plain\\par second}"));
    QSignalSpy changes(&box, &RichTextBox::Change);
    ASSERT_TRUE(box.LoadFile(source));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(box.Text(), QStringLiteral("bold plain\r\nsecond"));
    box.setSelStart(0);
    box.setSelLength(4);
    EXPECT_TRUE(box.SelBold());
    box.setSelLength(5);
    EXPECT_FALSE(box.SelBold());

    const QString target = path(QStringLiteral("copy.rtf"));
    // SaveFile with no type writes RTF, and loading it back with type 0 must keep the text and the
    // bold.
    ASSERT_TRUE(box.SaveFile(target));
    EXPECT_TRUE(read(target).startsWith("{\\rtf"));
    RichTextBox again;
    ASSERT_TRUE(again.LoadFile(target, 0));
    EXPECT_EQ(again.Text(), box.Text());
    again.setSelStart(0);
    again.setSelLength(4);
    EXPECT_TRUE(again.SelBold());
}

// Without an RTF header the bytes are shown as text; the single byte EF reads as ï, as in
// Windows-1252.
TEST_F(Files, AFileThatIsNotRtfLoadedAsRtfShowsItsText)
{
    const QString source = write(QStringLiteral("plain.rtf"), QByteArray("just text\r\nna\xefve"));
    ASSERT_TRUE(box.LoadFile(source, 0));
    EXPECT_EQ(box.Text(), QStringLiteral("just text\r\nna\u00efve"));
}

// setText leaves an undo step; LoadFile must clear it, so Ctrl+Z cannot bring back the earlier
// text, and the caret ends at 0.
TEST_F(Files, LoadingClearsTheUndoHistory)
{
    box.setText(QStringLiteral("typed before"));
    ASSERT_TRUE(box.document()->isUndoAvailable());
    const QString source = write(QStringLiteral("a.txt"), QByteArray("loaded"));
    ASSERT_TRUE(box.LoadFile(source, 1));
    EXPECT_FALSE(box.document()->isUndoAvailable());
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("loaded"));
    EXPECT_EQ(box.SelStart(), 0);
    // Edits after a load are changes and can be undone again.
    QSignalSpy changes(&box, &RichTextBox::Change);
    box.setSelText(QStringLiteral("x"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(box.document()->isUndoAvailable());
}

// Both types must fail on a missing file with "path: reason", the size check requiring a reason
// after the colon, and leave the text as it was.
TEST_F(Files, AFailedLoadNamesTheFileAndKeepsTheContent)
{
    box.setText(QStringLiteral("keep me"));
    const QString missing = path(QStringLiteral("missing.txt"));
    for (int type : { 0, 1 }) {
        QString error;
        EXPECT_FALSE(box.LoadFile(missing, type, &error));
        EXPECT_TRUE(error.startsWith(missing + QStringLiteral(": "))) << error.toStdString();
        EXPECT_GT(error.size(), missing.size() + 2);
        EXPECT_EQ(box.Text(), QStringLiteral("keep me"));
    }
}

// About 4900 characters against a 64-byte limit: the save must fail while the 13-byte old file
// stays whole.
TEST_F(Files, AFailedSaveNamesTheFileAndLeavesTheOldOne)
{
    const QByteArray old("old content\r\n");
    const QString target = write(QStringLiteral("note.txt"), old);
    box.setText(QStringLiteral("new content that is much longer than the old one ").repeated(100));
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "needs a file size limit to make the write fail";
#else
    QString error;
    // A file size limit makes the write fail as a full disk would, whoever runs the test.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the limit raises SIGXFSZ, whose default ends the process; ignored, it makes the
    // write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Only the soft limit is lowered, so it can be raised back to the saved value without
    // privileges.
    tight.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool savedOk = box.SaveFile(target, 1, &error);
    // Limit and handler are restored right after the save and before any check, so a failing
    // expectation cannot leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(savedOk);
    EXPECT_TRUE(error.startsWith(target + QStringLiteral(": "))) << error.toStdString();
    EXPECT_EQ(read(target), old);
#endif
}

// Type 7 is neither text nor RTF: both calls are refused, the load with an error starting with the
// path, and the file keeps its bytes.
TEST_F(Files, AnUnknownTypeIsRefused)
{
    const QString source = write(QStringLiteral("a.txt"), QByteArray("text"));
    QString error;
    EXPECT_FALSE(box.LoadFile(source, 7, &error));
    EXPECT_TRUE(error.startsWith(source));
    EXPECT_FALSE(box.SaveFile(source, 7, &error));
    EXPECT_EQ(read(source), QByteArray("text"));
}

} // namespace
