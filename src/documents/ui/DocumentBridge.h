// Converts between the neutral rich model and the QTextDocument that the editor widget shows.
#pragma once

#include "documents/RichDocument.h"

#include <QTextFormat>
#include <QVariant>

#include <memory>

class QTextBlock;
class QTextCursor;
class QTextDocument;
class QUrl;

namespace quillet {

// The model carries indents and spacing in twips; QTextDocument measures them in pixels. One pixel
// is taken as 15 twips (96 dpi) whatever the screen, so a document reads back exactly as written.
constexpr double TwipsPerDocumentPixel = 15.0;

// Replaces the whole content of `document` with `model`, in one edit block so that the layout runs
// once at the end rather than once per paragraph. A U+2028 line break inside a run becomes a
// paragraph break: the editor keeps every line break as a block boundary so that positions can be
// mapped in O(log n) (see RichTextBox). Clears the undo stack; whether the fill itself is undoable
// is left to the caller.
void fillDocument(QTextDocument &document, const rich::Document &model);

// The model's default font (the font of runs that name none) is kept as this dynamic property
// of the QTextDocument. Runs that name no font are given it explicitly so they show in it, and a
// run in that font reads back as naming none; text typed next to them inherits it the same way.
// The QTextDocument's own defaultFont stays the widget's, so loading another file needs no reset.
constexpr const char *DefaultFontProperty = "quilletDefaultFont";

// Writes `model` at `cursor`, which must sit in an empty block: that block takes the first
// paragraph's format. Runs no edit block of its own. Sets the document's default font property.
void writeDocument(QTextCursor &cursor, const rich::Document &model);

// Writes a model into a document a top-level paragraph or table at a time, so that the top of a
// large note can be shown while the rest is still going in. The first write goes into the empty
// block at `cursor`, which must be the document's last; each write appends at the cursor and runs
// no edit block of its own. The document must not change at or after the cursor between writes.
// Sets the document's default font property on construction. Writers of the same model into
// different documents can share it (see model()), so that a second copy costs nothing.
class DocumentWriter
{
public:
    DocumentWriter(const QTextCursor &cursor, rich::Document model);
    DocumentWriter(const QTextCursor &cursor, std::shared_ptr<const rich::Document> model);
    ~DocumentWriter();
    DocumentWriter(const DocumentWriter &) = delete;
    DocumentWriter &operator=(const DocumentWriter &) = delete;

    bool atEnd() const;
    // Writes the next paragraph or table; returns roughly how many characters it put in (at least
    // 1), 0 when everything is written.
    qsizetype writeNext();
    // Where the next write goes; also the cursor to open an edit block around writes with.
    QTextCursor &cursor();
    const std::shared_ptr<const rich::Document> &model() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// The content of `document` as the model: one paragraph per block, adjacent fragments with the
// same model format merged into one run, empty paragraphs with no run, each QTextTable a table.
rich::Document readDocument(const QTextDocument &document);

// --- How tables, pictures and links are kept in the QTextDocument ----------------------------
//
// Tables: one QTextTable per model table, as many columns as its widest row. A row with fewer
// cells has its last cell spanning the columns left over. The model's row geometry (gap, left
// edge, alignment and every cell's right edge, in twips) rides in the table format as
// TableRowsProperty, so rows of different widths come back exactly; the column widths, padding
// and alignment Qt shows are derived from it.
//
// Qt needs a block before every table (the one whose last character opens the table) and one
// after it. A table that follows a paragraph opens at the end of that paragraph's block; where
// there is no such paragraph (at the start, between two tables, after the last table) the bridge
// adds an empty block marked with GlueBlockProperty, which is no paragraph of the model. Typing
// into such a block makes it an ordinary paragraph.
//
// Pictures: one U+FFFC character in a QTextImageFormat whose name is a document image resource
// holding the decoded picture. The encoded bytes, their kind and the four sizes are kept in the
// format itself (ImageDataProperty ...), not beside the document, so a picture copied to the
// clipboard, into another document or back by undo still saves byte for byte.
//
// Links: QTextCharFormat anchor with anchorHref; nothing else, since any colour or underline shown
// would be saved as the run's own formatting.
enum BridgeProperty : int {
    GlueBlockProperty = QTextFormat::UserProperty + 0x5100, // bool, block format
    TableRowsProperty, // QVariantList of QVariantList { gap, left, alignment, rightEdge... }
    ImageDataProperty, // QByteArray
    ImageKindProperty, // int: rich::Image::Kind
    ImagePixelWidthProperty,
    ImagePixelHeightProperty,
    ImageWidthTwipsProperty,
    ImageHeightTwipsProperty,
};

// Whether `block` is one of the empty blocks Qt needs around a table and the model does not have.
// Such a block holds no text, and its end is no line break.
bool isTableGlue(const QTextBlock &block);

// The picture for an image resource `name` used somewhere in `document`, decoded from the bytes its
// format carries; null when no format of the document names it. For documents that received
// pictures by copy or paste, whose resources stayed in the document they came from.
QVariant pictureResource(const QTextDocument &document, const QUrl &name);

} // namespace quillet
