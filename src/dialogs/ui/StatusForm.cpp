// The "Working..." window.
#include "dialogs/ui/StatusForm.h"

#include "dialogs/ui/Twips.h"

#include <QLabel>

namespace quillet {

StatusForm::StatusForm(platform::Desktop &desktop, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_desktop(desktop)
{
    setObjectName(QStringLiteral("StatusForm"));
    setWindowTitle(QStringLiteral("Working..."));
    setAttribute(Qt::WA_ShowWithoutActivating);

    Label1 = new QLabel(QStringLiteral("Working..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
}

void StatusForm::setPercent(int percent)
{
    Label1->setText(QStringLiteral("Working... %1%").arg(percent));
    if (isVisible())
        Label1->repaint();
}

void StatusForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const dialogs::TwipsScale scale(m_desktop, devicePixelRatioF());
    const QPoint corner = m_desktop.screenPixels().topLeft();
    setGeometry(
        QRect(QPoint(qRound(corner.x() / devicePixelRatioF()), qRound(corner.y() / devicePixelRatioF())),
            QSize(scale.toWidgetX(WidthTwips), scale.toWidgetY(HeightTwips))));
    repaint();
}

void StatusForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Placed by hand: a layout would hold the window at the label's preferred height, and the
    // window is meant to be exactly 200 twips tall.
    Label1->setGeometry(rect());
}

} // namespace quillet
