// The one way in for events from outside the user's current conversation with the program: a
// second launch's messages, the global hotkey, the idle and quit timers, dropped files, and the
// strip's own mouse and keys.
//
// Such an event may arrive while a question of ours is open (a message box, the password prompt,
// the progress window of an encryption pass): each of those runs a nested event loop, and a
// handler that ran inside it would stack a second question, act on state the first one is about
// to change, or delete the object whose callback is still on the stack. So callbacks only record
// the event here; the gate runs its handler from the event queue, one at a time, and only while
// nothing of ours is open. What happens to an event that comes while something is open is the
// caller's choice (see Busy).
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace quillet {

class EventGate : public QObject
{
    Q_OBJECT
public:
    // What becomes of an event that arrives while a question, dialog, pass or handler is open.
    enum class Busy {
        Ignore, // dropped, as a modal window drops clicks on the window behind it
        Raise, // dropped, and whatever is open is brought to the front instead (raiseRequested)
        Defer, // kept, in order, and run once everything open has closed
    };

    // What holds the gate shut.
    enum class HoldKind {
        Question, // a message box, prompt, dialog or pass the user sees
        Handler, // a handler that runs: the next event waits until it has returned
    };

    // Open while it lives (and not released): the gate runs no handler meanwhile. Move-only.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }
        void release();

    private:
        friend class EventGate;
        Hold(EventGate *gate, HoldKind kind);
        QPointer<EventGate> m_gate;
        HoldKind m_kind = HoldKind::Question;
        bool m_active = false;
    };

    explicit EventGate(QObject *parent = nullptr);

    [[nodiscard]] Hold hold(HoldKind kind = HoldKind::Question);
    // Counts a window of ours as open for as long as it is shown (non-modal dialogs that edit what
    // handlers act on). Watching stops when it is destroyed.
    void watchDialog(QObject *dialog);
    // The most recently shown watched dialog that is still open, or null.
    QObject *newestDialog() const;

    // True while a question, watched dialog, pass or handler is open.
    bool isBusy() const { return m_questions > 0 || m_handlers > 0 || !m_openDialogs.isEmpty(); }
    bool questionOpen() const { return m_questions > 0 || !m_openDialogs.isEmpty(); }

    // For input the toolkit delivers to our own windows from its event queue: runs the handler at
    // once when nothing is open; otherwise applies the policy. True when the handler ran.
    bool runNow(Busy whileBusy, const std::function<void()> &handler);
    // For callbacks (sockets, native event filters, timers, drops): records the event and returns.
    // The handler runs later from the event queue. A non-empty key makes repeats of one event
    // while it waits count once.
    void post(Busy whileBusy, std::function<void()> handler, const QString &key = QString());
    // Drops waiting events with this key that have not run yet.
    void cancel(const QString &key);
    // Events recorded and not yet run or dropped.
    qsizetype waiting() const { return m_queue.size(); }

Q_SIGNALS:
    // An event of the Raise kind came while something was open.
    void raiseRequested();
    // A question was open and now nothing is: whoever had the keyboard before should get it back.
    void questionsClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting
    {
        Busy whileBusy;
        std::function<void()> handler;
        QString key;
    };

    void opened(HoldKind kind);
    void closed(HoldKind kind);
    void dialogShown(QObject *dialog);
    void dialogHidden(QObject *dialog);
    void becameFree();
    void scheduleDrain();
    void drain();
    void run(const std::function<void()> &handler);

    int m_questions = 0;
    int m_handlers = 0;
    QList<QObject *> m_openDialogs; // newest last
    QList<Waiting> m_queue;
    bool m_drainScheduled = false;
    bool m_questionClosed = false; // since the gate was last free
};

} // namespace quillet
