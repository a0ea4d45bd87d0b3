// The "Working..." window shown while tab files are encrypted or decrypted.
#pragma once

#include "platform/Platform.h"

#include <QWidget>

class QLabel;

namespace quillet {

// A small frameless strip in the top-left corner of the screen, above everything, that never takes
// the focus away from where the user is. Its label is repainted at once on every change, because
// it is updated from long loops that pump events only now and then.
class StatusForm : public QWidget
{
    Q_OBJECT
public:
    // Its size, in twips.
    static constexpr int WidthTwips = 2000;
    static constexpr int HeightTwips = 200;

    explicit StatusForm(platform::Desktop &desktop, QWidget *parent = nullptr);

    QLabel *Label1; // "Working..." and the percentage done

    // "Working... 42%".
    void setPercent(int percent);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    platform::Desktop &m_desktop;
};

} // namespace quillet
