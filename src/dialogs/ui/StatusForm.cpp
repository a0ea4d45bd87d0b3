// The "Working..." window.
#include "dialogs/ui/StatusForm.h"

#include "dialogs/ui/Twips.h"

#include <QLabel>
#include <QVBoxLayout>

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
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
    raise();
    repaint();
}

} // namespace quillet
