// Notes written by other editors open in rtfData, take an edit and save without losing anything:
// the saved file reads back as the original plus the edit, with every table, list item, link and
// picture still there.
#include "DocumentStructure.h"
#include "documents/FileIO.h"
#include "documents/RichDocument.h"
#include "documents/Rtf.h"
#include "documents/ui/RichTextBox.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillet;

using test::Structure;
using test::structureOf;

TEST(RichTextBoxCorpus, OtherEditorsNotesSurviveAnEditAndASave)
{
    const QDir corpus(QStringLiteral(QUILLET_FIXTURES "/corpus"));
    const QStringList files = corpus.entryList({ QStringLiteral("*.rtf") }, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 12);
    QTemporaryDir out;
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const ReadResult original = readWholeFile(corpus.filePath(name));
        ASSERT_TRUE(original.ok);
        const rich::Document before = rich::readRtf(original.data);

        RichTextBox rtfData;
        QString error;
        ASSERT_TRUE(rtfData.LoadFile(corpus.filePath(name), 0, &error)) << error.toStdString();
        rtfData.setSelStart(0);
        rtfData.setSelText(QStringLiteral("Edited "));
        const QString saved = out.filePath(name);
        ASSERT_TRUE(rtfData.SaveFile(saved, 0, &error)) << error.toStdString();

        const ReadResult written = readWholeFile(saved);
        ASSERT_TRUE(written.ok);
        const rich::Document after = rich::readRtf(written.data);
        EXPECT_EQ(rich::plainText(after), QStringLiteral("Edited ") + rich::plainText(before));
        EXPECT_EQ(structureOf(after), structureOf(before));
        EXPECT_GT(structureOf(before).tables + structureOf(before).listItems, 0);
    }
}
