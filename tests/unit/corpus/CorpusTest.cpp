// The reader against RTF that other programs wrote: every file in fixtures/corpus must yield the
// words of the note it was made from, and the tables and lists in it, and keep them through our
// own writer. The files and the expected text are made by scripts/make-rtf-corpus.sh.

#include "documents/RichDocument.h"
#include "documents/Rtf.h"
#include "documents/TextEncoding.h"
#include "shell/BatchConversion.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "DocumentStructure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace quillet {
namespace {

using rich::Document;
using rich::Paragraph;

QString corpusDir()
{
    return QStringLiteral(QUILLET_FIXTURES "/corpus");
}

// --- What a word is -------------------------------------------------------------------------------
//
// One rule, applied alike to pandoc's plain text of the Markdown and to the text we read from an
// RTF file, so that what writers legitimately render differently does not count and what a reader
// loses or garbles does:
// - Both texts are NFC-normalised first: "é" stored as e + combining accent looks the same.
// - A word is a run of letters, digits and combining marks. An apostrophe (' or ’, both read as ')
//   between two of them belongs to the word, so "don’t" is one word and a lost ’ shows.
// - Each symbol (€, £, ❤, an emoji, +) is a word of its own, with any marks after it: a reader
//   that drops the euro sign or an emoji is wrong.
// - Invisible format characters (soft hyphen, direction marks, zero-width joiners) are skipped.
// - Everything else separates words: white space, tabs between table cells, and punctuation,
//   which takes in typographic quotes, dashes, ellipses and bullets. Writers spell those
//   differently (“ ” or ", — or --, \bullet or a Symbol-font character).
// - List markers: at the start of a line, a first token that is a number ending in "." or ")"
//   ("3.", "2)", "1.2.") or one character that is neither letter nor digit (•, ◦, ▪, –, a
//   private-use Symbol-font bullet) is dropped. Writers put the marker in the text (pandoc), in
//   \listtext (LibreOffice), or leave it to the reader's own numbering, and the plain text from
//   the Markdown shows "1." and "-".
// So "caféand", "crèe", "don t" or "Aero" still differ from "café and", "crème", "don’t" and "Ærø".

bool isWordCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool isMark(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

bool isSymbol(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Symbol_Math || category == QChar::Symbol_Currency
        || category == QChar::Symbol_Modifier || category == QChar::Symbol_Other;
}

bool isListMarker(const QString &token)
{
    static const QRegularExpression numbered(QStringLiteral("^(\\d+[.)])+$"));
    if (numbered.match(token).hasMatch())
        return true;
    const QList<uint> codePoints = token.toUcs4();
    return codePoints.size() == 1 && !QChar::isLetterOrNumber(codePoints.front());
}

QString withoutListMarker(const QString &line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    qsizetype end = start;
    while (end < line.size() && !line.at(end).isSpace())
        ++end;
    if (end > start && isListMarker(line.mid(start, end - start)))
        return line.mid(end);
    return line;
}

void appendWords(const QString &line, QStringList &words)
{
    const QList<uint> codePoints = line.toUcs4();
    QString word;
    bool symbolWord = false;
    auto flush = [&] {
        if (!word.isEmpty())
            words.append(word);
        word.clear();
        symbolWord = false;
    };
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        const char32_t c = codePoints.at(i);
        if (isMark(c) && !word.isEmpty()) {
            word += QChar::fromUcs4(c);
        } else if ((c == U'\'' || c == U'\u2019') && !word.isEmpty() && !symbolWord
            && i + 1 < codePoints.size() && isWordCharacter(codePoints.at(i + 1))) {
            word += u'\'';
        } else if (QChar::category(c) == QChar::Other_Format) {
            // invisible: neither part of a word nor a break between two
        } else if (isWordCharacter(c)) {
            if (symbolWord)
                flush();
            word += QChar::fromUcs4(c);
        } else if (isSymbol(c)) {
            flush();
            word += QChar::fromUcs4(c);
            symbolWord = true;
        } else {
            flush();
        }
    }
    flush();
}

QStringList words(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    QStringList result;
    for (const QString &line : text.normalized(QString::NormalizationForm_C).split(lineBreak))
        appendWords(withoutListMarker(line), result);
    return result;
}

std::string show(const QStringList &list, qsizetype from, qsizetype to)
{
    std::string out;
    for (qsizetype i = std::max<qsizetype>(0, from); i < std::min(to, list.size()); ++i)
        out += "[" + list.at(i).toStdString() + "] ";
    return out;
}

// Empty when the lists are equal; otherwise the first place they part, with words either side,
// which is where a dropped, merged or garbled word shows.
std::string firstDifference(const QStringList &expected, const QStringList &actual)
{
    qsizetype i = 0;
    while (i < expected.size() && i < actual.size() && expected.at(i) == actual.at(i))
        ++i;
    if (i == expected.size() && i == actual.size())
        return {};
    std::ostringstream out;
    out << "expected " << expected.size() << " words, got " << actual.size() << "; they part at word " << i
        << "\n  expected: ..." << show(expected, i - 4, i + 6) << "\n  actual:   ..."
        << show(actual, i - 4, i + 6);
    return out.str();
}

using test::Structure;
using test::structureOf;

// --- The corpus ------------------------------------------------------------------------------------

// How each program's RTF files are named after their source, NAME.<writer>.rtf.
struct Writer
{
    const char *suffix;
    // pandoc draws a list as indented paragraphs starting with the marker text, with no list
    // markup, so no reader can tell its items from other paragraphs.
    bool marksLists;
};

constexpr Writer writers[] = {
    { ".pandoc.rtf", false },
    { ".lo-odt.rtf", true },
    { ".lo-html.rtf", true },
    { ".lo-docx.rtf", true },
};

struct CorpusFile
{
    QString source; // NAME, the Markdown note the file was made from
    QString rtf; // file name inside the corpus folder
    bool marksLists = true;
};

void PrintTo(const CorpusFile &file, std::ostream *os)
{
    *os << file.rtf.toStdString();
}

std::vector<CorpusFile> corpusFiles()
{
    std::vector<CorpusFile> files;
    const QStringList rtfs
        = QDir(corpusDir()).entryList({ QStringLiteral("*.rtf") }, QDir::Files, QDir::Name);
    for (const QString &rtf : rtfs) {
        CorpusFile file { rtf.section(u'.', 0, 0), rtf, true };
        for (const Writer &writer : writers)
            if (rtf.endsWith(QLatin1String(writer.suffix)))
                file.marksLists = writer.marksLists;
        files.push_back(file);
    }
    return files;
}

QByteArray readFixture(const QString &name)
{
    QFile file(corpusDir() + u'/' + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << file.fileName().toStdString();
        return {};
    }
    return file.readAll();
}

QString expectedText(const QString &source)
{
    return QString::fromUtf8(readFixture(source + QStringLiteral(".plain.txt")));
}

// NAME.counts: "tables N", "cells N", "listitems N", "links N", "pictures N", counted in the
// Markdown.
Structure expectedStructure(const QString &source)
{
    std::map<QString, int> values;
    for (const QString &line :
        QString::fromUtf8(readFixture(source + QStringLiteral(".counts"))).split(u'\n')) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 2)
            values[parts.at(0)] = parts.at(1).toInt();
    }
    EXPECT_EQ(values.size(), 5u) << source.toStdString() << ".counts is not in the expected form";
    return { values[QStringLiteral("tables")], values[QStringLiteral("cells")],
        values[QStringLiteral("listitems")], values[QStringLiteral("links")],
        values[QStringLiteral("pictures")] };
}

TEST(Corpus, EverySourceHasItsFilesFromEveryWriter)
{
    const QDir dir(corpusDir());
    const QStringList sources = dir.entryList({ QStringLiteral("*.md") }, QDir::Files, QDir::Name);
    ASSERT_FALSE(sources.isEmpty()) << "no Markdown sources in " << corpusDir().toStdString();
    for (const QString &md : sources) {
        const QString name = md.chopped(3);
        QStringList wanted { name + QStringLiteral(".plain.txt"), name + QStringLiteral(".counts") };
        for (const Writer &writer : writers)
            wanted.append(name + QLatin1String(writer.suffix));
        for (const QString &file : wanted)
            EXPECT_TRUE(dir.exists(file))
                << file.toStdString() << " is missing: run scripts/make-rtf-corpus.sh";
    }
}

// The word rule itself: what must match and what must not.
TEST(Corpus, WordRuleIgnoresRenderingButSeesDamage)
{
    struct Case
    {
        const char16_t *a;
        const char16_t *b;
        bool same;
    };
    const Case cases[] = {
        // renderings that differ between writers and mean the same
        { u"“quoted” — a dash… and ‘single’", u"\"quoted\" -- a dash... and 'single'", true },
        { u"don’t", u"don't", true },
        { u"1.\tFirst item\r\n2.\tSecond", u"•\tFirst item\n\u00a0 -   Second", true },
        { u"    -   nested\r\n◦\tnested", u"\uf0b7\tnested\u2028\u25aa nested", true },
        { u" 1.2.\tdeep", u"deep", true },
        { u"Crème\u00a0fraîche\tserves four", u"Crème fraîche serves four", true },
        { u"caf\u0065\u0301", u"café", true },
        { u"soft\u00adhyphen", u"softhyphen", true },
        // damage a reader must not get away with
        { u"café and crème", u"caféand crème", false },
        { u"crème", u"crèe", false },
        { u"crème", u"cr?me", false },
        { u"don’t", u"don t", false },
        { u"Ærø", u"Aero", false },
        { u"costs £30", u"costs 30", false },
        { u"a wave 👋 here", u"a wave here", false },
        { u"a wave 👋 here", u"a wave ?? here", false },
        { u"1984 was a year", u"was a year", false },
        { u"你好", u"你 好", false },
        { u"שלום", u"םולש", false },
        { u"line one\r\nline two", u"line oneline two", false },
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(words(a) == words(b), c.same)
            << "\"" << a.toStdString() << "\" vs \"" << b.toStdString()
            << "\": " << words(a).join(u'|').toStdString() << " / " << words(b).join(u'|').toStdString();
    }
}

class CorpusFileTest : public testing::TestWithParam<CorpusFile>
{ };

TEST_P(CorpusFileTest, ReaderSeesEveryWord)
{
    const CorpusFile &file = GetParam();
    const QStringList expected = words(expectedText(file.source));
    ASSERT_FALSE(expected.isEmpty());
    const QStringList actual = words(rich::plainText(rich::readRtf(readFixture(file.rtf))));
    EXPECT_EQ(firstDifference(expected, actual), "");
}

TEST_P(CorpusFileTest, ReaderFindsTablesListsLinksAndPictures)
{
    const CorpusFile &file = GetParam();
    Structure expected = expectedStructure(file.source);
    ASSERT_GT(expected.tables + expected.listItems, 0) << "the source has nothing to find";
    const Structure actual = structureOf(rich::readRtf(readFixture(file.rtf)));
    if (!file.marksLists)
        expected.listItems = actual.listItems; // nothing in the file says which paragraphs are items
    EXPECT_EQ(actual, expected);
}

TEST_P(CorpusFileTest, OwnWriterKeepsWordsAndStructure)
{
    const CorpusFile &file = GetParam();
    const Document read = rich::readRtf(readFixture(file.rtf));
    const Document again = rich::readRtf(rich::writeRtf(read));
    EXPECT_EQ(firstDifference(words(rich::plainText(read)), words(rich::plainText(again))), "");
    EXPECT_EQ(structureOf(again), structureOf(read));
}

// "/in.rtf/out.txt" streams the text out without building the document, a separate path from the
// reader behind the editor: it must write the same text, in Windows-1252 when that page holds it
// all and as UTF-8 with a BOM otherwise.
TEST_P(CorpusFileTest, BatchConversionWritesTheTextTheReaderSees)
{
    const CorpusFile &file = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    const ConversionResult result = ConvertFromCommandLine({ corpusDir() + u'/' + file.rtf, target });
    ASSERT_EQ(result.exitCode, 0) << result.error.toStdString();

    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const QString text = decodeText(bytes).text;
    const QString expected = rich::plainText(rich::readRtf(readFixture(file.rtf)));
    EXPECT_EQ(firstDifference(words(expectedText(file.source)), words(text)), "");
    EXPECT_TRUE(text == expected)
        << "the conversion and the reader differ from character "
        << std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first - text.begin();

    TextEncoding needed = TextEncoding::Windows1252;
    encodeText(expected, TextEncoding::Windows1252, &needed);
    EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), needed != TextEncoding::Windows1252);
}

std::string testName(const testing::TestParamInfo<CorpusFile> &info)
{
    std::string name = info.param.rtf.chopped(4).toStdString();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusFileTest, testing::ValuesIn(corpusFiles()), testName);

} // namespace
} // namespace quillet
