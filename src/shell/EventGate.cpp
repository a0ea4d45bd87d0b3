#include "shell/EventGate.h"

#include <QEvent>
#include <QTimer>
#include <QVariant>

namespace quillet {

EventGate::Hold::Hold(EventGate *gate, HoldKind kind)
    : m_gate(gate)
    , m_kind(kind)
    , m_active(true)
{
    gate->opened(kind);
}

EventGate::Hold::Hold(Hold &&other) noexcept
    : m_gate(other.m_gate)
    , m_kind(other.m_kind)
    , m_active(std::exchange(other.m_active, false))
{ }

EventGate::Hold &EventGate::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_gate = other.m_gate;
        m_kind = other.m_kind;
        m_active = std::exchange(other.m_active, false);
    }
    return *this;
}

void EventGate::Hold::release()
{
    if (!std::exchange(m_active, false))
        return;
    if (m_gate)
        m_gate->closed(m_kind);
}

EventGate::EventGate(QObject *parent)
    : QObject(parent)
{ }

EventGate::Hold EventGate::hold(HoldKind kind)
{
    return Hold(this, kind);
}

void EventGate::opened(HoldKind kind)
{
    if (kind == HoldKind::Question)
        ++m_questions;
    else
        ++m_handlers;
}

void EventGate::closed(HoldKind kind)
{
    if (kind == HoldKind::Question) {
        --m_questions;
        m_questionClosed = true;
    } else {
        --m_handlers;
    }
    if (!isBusy())
        becameFree();
}

void EventGate::watchDialog(QObject *dialog)
{
    if (!dialog)
        return;
    dialog->installEventFilter(this);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { dialogHidden(dialog); });
    if (dialog->property("visible").toBool())
        dialogShown(dialog);
}

QObject *EventGate::newestDialog() const
{
    return m_openDialogs.isEmpty() ? nullptr : m_openDialogs.constLast();
}

bool EventGate::eventFilter(QObject *watched, QEvent *event)
{
    // Only the program's own show and hide: the window manager minimising a dialog leaves it open.
    if (!event->spontaneous()) {
        if (event->type() == QEvent::Show)
            dialogShown(watched);
        else if (event->type() == QEvent::Hide)
            dialogHidden(watched);
    }
    return false;
}

void EventGate::dialogShown(QObject *dialog)
{
    m_openDialogs.removeOne(dialog);
    m_openDialogs.append(dialog);
}

void EventGate::dialogHidden(QObject *dialog)
{
    if (!m_openDialogs.removeOne(dialog))
        return;
    m_questionClosed = true;
    if (!isBusy())
        becameFree();
}

void EventGate::becameFree()
{
    // Queued, not from here: the code that closed the question is still on the stack and finishes
    // first.
    if (std::exchange(m_questionClosed, false)) {
        QTimer::singleShot(0, this, [this] {
            if (!isBusy())
                Q_EMIT questionsClosed();
        });
    }
    if (!m_queue.isEmpty())
        scheduleDrain();
}

bool EventGate::runNow(Busy whileBusy, const std::function<void()> &handler)
{
    if (isBusy()) {
        if (whileBusy == Busy::Raise)
            Q_EMIT raiseRequested();
        else if (whileBusy == Busy::Defer)
            post(whileBusy, handler);
        return false;
    }
    run(handler);
    return true;
}

void EventGate::post(Busy whileBusy, std::function<void()> handler, const QString &key)
{
    if (!key.isEmpty()) {
        for (const Waiting &waiting : std::as_const(m_queue)) {
            if (waiting.key == key)
                return;
        }
    }
    m_queue.append({ whileBusy, std::move(handler), key });
    scheduleDrain();
}

void EventGate::cancel(const QString &key)
{
    m_queue.removeIf([&key](const Waiting &waiting) { return waiting.key == key; });
}

void EventGate::scheduleDrain()
{
    if (std::exchange(m_drainScheduled, true))
        return;
    QTimer::singleShot(0, this, [this] { drain(); });
}

void EventGate::drain()
{
    m_drainScheduled = false;
    // A handler may open a question whose event loop drains again (to drop or keep what arrives
    // meanwhile), so the list is looked at afresh after every run.
    qsizetype i = 0;
    while (i < m_queue.size()) {
        if (!isBusy()) {
            const Waiting next = m_queue.takeAt(i);
            run(next.handler);
            i = 0;
            continue;
        }
        const Busy whileBusy = m_queue.at(i).whileBusy;
        if (whileBusy == Busy::Defer) {
            ++i;
            continue;
        }
        m_queue.removeAt(i);
        if (whileBusy == Busy::Raise)
            Q_EMIT raiseRequested();
    }
}

void EventGate::run(const std::function<void()> &handler)
{
    const Hold running = hold(HoldKind::Handler);
    handler();
}

} // namespace quillet
