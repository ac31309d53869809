#include "discovery/stm32/Stm32WriteTicket.h"

int Stm32WriteTicket::SendUnlessGivenUp(const std::function<int()>& send) {
    // Held through the send: a manager giving up meanwhile waits for it and then knows what went out.
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bGivenUp) return 0;
    m_nSendResult = send();
    m_bSent = true;
    return m_nSendResult;
}

int Stm32WriteTicket::GiveUp() {
    std::lock_guard<std::mutex> g(m_lock);
    m_bGivenUp = true;
    return m_bSent ? m_nSendResult : 0;
}
