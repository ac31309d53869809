// The requests the finder manager and the finders post to the discovery workers, and the tables in which
// each worker names its handlers. A search carries its values in the message parameters; every other
// request carries a parameter block that the worker takes over (ZevlinInfo.h).
#pragma once

#include "platform/posix/WorkerThread.h"

#include <cstddef>

constexpr UINT WM_ZEVLIN_START_SEARCHING = WM_USER + 1;       // both workers
constexpr UINT WM_ZEVLIN_SEND_NEW_IP = WM_USER + 2;           // both: new IP (STM32), default configuration (NetBurner)
// WM_USER + 3 is not used.
constexpr UINT WM_ZEVLIN_SEND_CONFIG_FROM_INI = WM_USER + 4;  // STM32
constexpr UINT WM_ZEVLIN_WRITE_SETTINGS = WM_USER + 5;        // STM32
constexpr UINT WM_ZEVLIN_READ_SETTINGS = WM_USER + 6;         // STM32

// One line of a worker's message table: a message and the member that handles it.
template <class Worker>
struct ZevlinMessageEntry {
    UINT message;
    void (Worker::*handler)(WPARAM, CThreadParam&);
};

// Runs the handler the table names for message; FALSE when it names none. Each request starts a new
// operation, which has not failed yet.
template <class Worker, size_t N>
BOOL DispatchZevlinMessage(Worker* pWorker, const ZevlinMessageEntry<Worker> (&table)[N], UINT message, WPARAM wParam,
                           CThreadParam& lParam) {
    for (const ZevlinMessageEntry<Worker>& e : table) {
        if (e.message == message) {
            pWorker->m_bOperationFailed = 0;
            (pWorker->*e.handler)(wParam, lParam);
            return TRUE;
        }
    }
    return FALSE;
}
