// The RTF parser as a stream of events, so a caller can keep only what it needs: the editor
// builds a whole Document, the batch conversion writes plain text as it goes.
#pragma once

#include "documents/RichDocument.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <vector>

namespace quillet::rich {

// A table row as the row definition (\trowd ... \cellx) stood when the row ended.
struct RowFormat
{
    int gap = 0;
    int left = 0;
    RowAlignment alignment = RowAlignment::Left;
    std::vector<int> edges; // one per cell of the row, in order
};

// What the parser calls, in document order. It guarantees a well-formed stream: every cell holds
// at least one paragraph, every row at least one cell, a table at least one row, no paragraph
// outside a table comes between endRow and endTable, and endDocument comes once, last.
class RtfSink
{
public:
    virtual ~RtfSink() = default;

    // A sink that only wants the words answers false: it is then given the text in long stretches
    // with a default format and no links, which is much cheaper than resolving every run.
    virtual bool wantsFormatting() const { return true; }

    // A stretch of text in one format; it may continue a run given just before.
    virtual void text(QStringView text, const CharFormat &format, const QString &link) = 0;
    virtual void image(Image &&image, const CharFormat &format, const QString &link) = 0;
    // `inCell`: the paragraph belongs to the table cell being read.
    virtual void endParagraph(const ParagraphFormat &format, bool inCell) = 0;
    virtual void endCell() = 0;
    virtual void endRow(const RowFormat &row) = 0;
    virtual void endTable() = 0;
    virtual void endDocument(const QString &defaultFont) = 0;

    // Lets a sink give up early (the parser checks between tokens).
    bool stopped() const { return m_stopped; }

protected:
    void requestStop() { m_stopped = true; }

private:
    bool m_stopped = false;
};

// Parses `bytes` into `sink`. Never fails: malformed input yields whatever could be read.
void parseRtf(QByteArrayView bytes, RtfSink &sink);

// Builds the Document that readRtf() returns.
class DocumentSink : public RtfSink
{
public:
    void text(QStringView text, const CharFormat &format, const QString &link) override;
    void image(Image &&image, const CharFormat &format, const QString &link) override;
    void endParagraph(const ParagraphFormat &format, bool inCell) override;
    void endCell() override;
    void endRow(const RowFormat &row) override;
    void endTable() override;
    void endDocument(const QString &defaultFont) override;

    Document takeDocument() { return std::move(m_document); }

protected:
    // Receives each paragraph and table of the body once it is complete, in order; by default it
    // joins the document. A sink that streams the document keeps none of them.
    virtual void addParagraph(Paragraph &&paragraph);

private:
    Document m_document;
    std::vector<Run> m_runs; // of the paragraph being read
    TableCell m_cell;
    TableRow m_row;
    std::vector<TableRow> m_table;
};

// Turns the events into the program's plain text: paragraphs and line breaks as CR LF, table
// cells separated by TAB, each table row ending in CR LF, pictures as nothing. The text goes to
// `put` in pieces; plainText(Document) and the streaming conversion share these rules.
class PlainTextSink : public RtfSink
{
public:
    bool wantsFormatting() const override { return false; }
    void text(QStringView text, const CharFormat &format, const QString &link) override;
    void image(Image &&image, const CharFormat &format, const QString &link) override;
    void endParagraph(const ParagraphFormat &format, bool inCell) override;
    void endCell() override;
    void endRow(const RowFormat &row) override;
    void endTable() override;
    void endDocument(const QString &defaultFont) override;

protected:
    // Receives the plain text in order; U+2028 has already become CR LF.
    virtual void put(QStringView text) = 0;

private:
    void settleOwed();

    enum class Owed { Nothing, LineBreak, Tab };
    // What goes between the text so far and whatever comes next: a paragraph's CR LF is only
    // written once something follows it, so the text does not end in one.
    Owed m_owed = Owed::Nothing;
};

// Writes the plain text of RTF to `device` in Windows-1252, or in UTF-8 with a byte order mark
// when `utf8` is set. In Windows-1252 it stops at the first character that page cannot hold and
// says so with needsUtf8(); the caller then starts again with `utf8` set.
class EncodedTextSink : public PlainTextSink
{
public:
    EncodedTextSink(QIODevice &device, bool utf8);

    bool needsUtf8() const { return m_needsUtf8; }
    // False when a write to the device failed; the device's errorString() says why.
    bool ok() const { return m_ok; }
    // Writes what is buffered; false when the device refused it.
    bool flush();

protected:
    void put(QStringView text) override;

private:
    QIODevice &m_device;
    bool m_utf8;
    bool m_needsUtf8 = false;
    bool m_ok = true;
    char16_t m_highSurrogate = 0; // a pair may be split between two pieces
    QByteArray m_buffer;
};

} // namespace quillet::rich
