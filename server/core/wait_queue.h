#pragma once
// A first-come, first-served line of suspended coroutines, each resumed exactly once.
//
//   WaitQueue<PgConnection *> m_waiters{this, [this](PgConnection *c) { giveBack(c); }};
//   PgConnection *c = co_await m_waiters.wait();   // suspends until served
//   if (!m_waiters.empty()) m_waiters.serveOne(conn);  // hands `conn` to the first in line
//
// Serving hands the value to the waiter right away and posts one resume for it to the event
// loop (the server's code does not expect to be re-entered from inside giveBack()). A waiter
// whose coroutine is destroyed while in line simply leaves the line; one destroyed after being
// served but before it ran hands its value to `unclaimed` (e.g. the connection goes back to the
// pool). When the queue itself is destroyed every waiter is resumed with T{}: the owner is gone,
// which the waiter finds out through its QPointer.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

template <typename T>
class WaitQueue {
    struct Slot {
        std::coroutine_handle<> handle;  // cleared once resumed or when the waiter is destroyed
        std::optional<T> value;
        bool queued = false;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(WaitQueue *queue) : m_queue(queue) {}
        // g++ 12 copies the awaiter into the frame; copies are only made before it joins the line.
        Awaiter(const Awaiter &other) : m_queue(other.m_queue) {}
        Awaiter &operator=(const Awaiter &) = delete;
        ~Awaiter()
        {
            if (!m_slot)
                return;
            if (m_slot->queued)
                std::erase(m_queue->m_line, m_slot);
            m_slot->handle = {};
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_slot = std::make_shared<Slot>();
            m_slot->handle = handle;
            m_slot->queued = true;
            m_queue->m_line.push_back(m_slot);
        }
        T await_resume()
        {
            T v = std::move(*m_slot->value);
            m_slot->value.reset();
            return v;
        }

    private:
        WaitQueue *m_queue;
        std::shared_ptr<Slot> m_slot;
    };

    WaitQueue(QObject *owner, std::function<void(T)> unclaimed) : m_owner(owner), m_unclaimed(std::move(unclaimed)) {}
    WaitQueue(const WaitQueue &) = delete;
    WaitQueue &operator=(const WaitQueue &) = delete;
    ~WaitQueue()
    {
        while (!m_line.empty())
            post(take(), T{});
    }

    Awaiter wait() { return Awaiter(this); }
    bool empty() const { return m_line.empty(); }
    void serveOne(T value) { post(take(), std::move(value)); }

private:
    std::shared_ptr<Slot> take()
    {
        auto slot = std::move(m_line.front());
        m_line.pop_front();
        slot->queued = false;
        return slot;
    }

    void post(std::shared_ptr<Slot> slot, T value)
    {
        slot->value = std::move(value);
        // No context object: the resume must happen even if the owner is destroyed meanwhile.
        QTimer::singleShot(0, [slot, owner = QPointer<QObject>(m_owner), queue = this] {
            if (auto handle = std::exchange(slot->handle, {})) {
                handle.resume();
            } else if (owner && slot->value) {
                // The waiter went away before it could take what it was given (the queue lives
                // as long as its owner).
                T value = std::move(*slot->value);
                slot->value.reset();
                queue->m_unclaimed(std::move(value));
            }
        });
    }

    QObject *m_owner;
    std::function<void(T)> m_unclaimed;
    std::deque<std::shared_ptr<Slot>> m_line;
};
