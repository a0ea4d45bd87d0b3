// Converts between the neutral rich model and the QTextDocument that the editor widget shows.
#pragma once

#include "documents/RichDocument.h"

class QTextCursor;
class QTextDocument;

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

// The content of `document` as the model: one paragraph per block, adjacent fragments with the
// same model format merged into one run, empty paragraphs with no run.
rich::Document readDocument(const QTextDocument &document);

} // namespace quillet
