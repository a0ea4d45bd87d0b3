// Answering a modal box from a test, once the code under test has it up.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace quillet::test {

// Looks for a modal box every 10 ms until there is one. Each look schedules a copy of itself, so
// nothing owns itself and nothing is left behind once the box is answered.
struct ModalPoll
{
    std::function<void(QWidget *)> answer;
    void operator()() const
    {
        if (QWidget *box = QApplication::activeModalWidget())
            answer(box);
        else
            QTimer::singleShot(10, ModalPoll { answer });
    }
};

// Answers the next modal box the way a user would, once it is up.
inline void answerNextModal(std::function<void(QWidget *)> answer)
{
    QTimer::singleShot(0, ModalPoll { std::move(answer) });
}

} // namespace quillet::test
