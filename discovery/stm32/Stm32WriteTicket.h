// What becomes of one write request to an STM32 unit, shared by the finder manager that waits for it and
// the worker that sends it.
//
// The manager's wait is bounded; the worker may come to the send later than that (a long configuration
// file, a busy thread). A send the manager has given up on must never go out afterwards, since the user
// has been told it failed; and a manager that gives up just as the record is going out must learn that
// it went. So the worker sends only through SendUnlessGivenUp, and the manager, once its wait has run out,
// calls GiveUp: whichever comes first decides, under one lock.
#pragma once

#include <functional>
#include <mutex>

class Stm32WriteTicket {
public:
    // Worker: runs send (1 when the record went out) unless the manager has given up; its result, or 0
    // without running it.
    int SendUnlessGivenUp(const std::function<int()>& send);
    // Manager, when its wait has run out: nothing goes out from now on. The result of a send that ran
    // before (1 when the record went out), else 0.
    int GiveUp();

private:
    std::mutex m_lock;
    bool m_bGivenUp = false;
    bool m_bSent = false;
    int m_nSendResult = 0;
};
