// What the font dialog hands back for the selection.
#pragma once

#include <QFont>
#include <QString>

#include <algorithm>
#include <cmath>

namespace quillet {

struct FontChoice
{
    QString Name; // the face, padded to 31 characters as the dialog's record holds it
    bool Bold = false; // the weight was exactly bold (700); semibold is not
    bool Italic = false;
    bool Underline = false;
    bool StrikeThru = false;
    qint32 Size = 0; // points
};

// The size is the one chosen, whatever the dialog offered it from (its list starts at 6 points,
// and any size can be typed): bringing it within a range would apply another than was picked.
// Only the editor's own range is kept to: 1 to 1638 points, as far as its grow key goes.
inline FontChoice fontChoiceFrom(const QFont &font)
{
    FontChoice f;
    f.Name = font.family().left(31).leftJustified(31);
    f.Bold = font.weight() == QFont::Bold;
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.StrikeThru = font.strikeOut();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    // To the nearest point, halves to the even one.
    f.Size = std::clamp(int(std::lrint(points)), 1, 1638);
    return f;
}

} // namespace quillet
