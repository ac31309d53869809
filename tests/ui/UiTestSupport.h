// Test support for the dialogs: a scripted finder manager, a message-box recorder and control look-ups.
#pragma once

#include "ui/controls/Dialog.h"
#include "ui/dialogs/IZevlinFinderManager.h"
#include "ui/controls/MessageBox.h"
#include "ui/controls/WindowFrame.h"
#include "ui/dialogs/Resource.h"
#include "ui/dialogs/ZevlinFinderDlg.h"
#include "discovery/ZevlinList.h"

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Runs events until `done` holds (true) or 10 s went by (false).
inline bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        QTest::qWait(50);
    }
    return done();
}

// A manager whose search "finds" the records it was given, for each value of the ports box.
class FakeFinderManager : public IZevlinFinderManager {
public:
    struct SendCall {
        int bStm32;
        CString ip, mac, newIP;
    };
    struct IniCall {
        CString ip, mac, file;
    };

    explicit FakeFinderManager(int method = 3) : m_method(method) {}

    int GetFindMethod() override { return m_method; }
    int FindAndFillList(int nMethod, int bPorts, int nFlag, IDeviceListBox* pList, IDeviceCountWnd* pCountWnd) override {
        m_method = nMethod;
        findCalls.push_back({nMethod, bPorts, nFlag});
        NoteCursor();
        if (duringFind) duringFind();
        const auto& lines = Lines(bPorts);
        FillListBox(pList, &lines, nullptr, bPorts);
        if (pCountWnd) {
            CString n;
            n.Format(L"%i", static_cast<int>(units.size()));
            pCountWnd->SetWindowText(n);
        }
        return findResult;
    }
    CString GetRecord(int bPorts, int nIndex, CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy) override {
        recordCalls.push_back({bPorts, nIndex});
        ZevlinInfo r;
        ClearZevlinInfo(&r);
        CString ip, mac;
        const auto& lines = Lines(bPorts);
        if (nIndex >= 0 && nIndex < static_cast<int>(lines.size())) {
            r = lines[static_cast<size_t>(nIndex)];
            ip = r.szIP;
            mac = r.szMAC;
        }
        if (pszMAC) *pszMAC = mac;
        if (pbIsStm32) *pbIsStm32 = ip.IsEmpty() ? 0 : r.bRecordIsStm32Type;
        if (pCopy) *pCopy = r;
        return ip;
    }
    int SendNewIPOrDefaults(int bStm32, CString szIP, CString szMAC, CString szNewIP) override {
        sendCalls.push_back({bStm32, szIP, szMAC, szNewIP});
        NoteCursor();
        return sendResult;
    }
    int SendConfigFromIniFile(CString szIP, CString szMAC, CString szIniFile) override {
        iniCalls.push_back({szIP, szMAC, szIniFile});
        NoteCursor();
        return sendResult;
    }

    int WriteSettings(CString szIP, CString szMAC, const sZevSet* pRecord) override {
        NoteCursor();
        WriteCall call{szIP, szMAC, ZeroZevSet(), pRecord != nullptr};
        if (pRecord) call.record = *pRecord;
        writeCalls.push_back(call);
        return pRecord ? sendResult : 0;
    }
    int LastWriteConfirmed() override { return writeConfirmed; }
    int ReadSettings(CString szIP, CString szMAC, ZevlinInfo* pOut) override {
        NoteCursor();
        readCalls.push_back({szIP, szMAC});
        ZevlinInfo answer;
        ClearZevlinInfo(&answer);
        int ok = 0;
        if (!readAnswers.empty()) {
            answer = readAnswers.front();
            readAnswers.pop_front();
            ok = 1;
        }
        if (pOut) *pOut = answer;
        return ok;
    }

    const ZevlinList& Lines(int bPorts) const { return bPorts ? portLines : units; }

    struct WriteCall {
        CString ip, mac;
        sZevSet record;  // the 328 bytes handed over
        bool hadRecord;
    };
    struct ReadCall {
        CString ip, mac;
    };
    std::vector<WriteCall> writeCalls;
    std::vector<ReadCall> readCalls;
    std::deque<ZevlinInfo> readAnswers;  // one per Read that gets an answer; none left: no answer

    struct FindCall {
        int method, bPorts, flag;
    };
    struct RecordCall {
        int bPorts, index;
    };
    ZevlinList units;      // list without ports
    ZevlinList portLines;  // list with ports
    int findResult = 1;
    int sendResult = 1;
    int writeConfirmed = 1;  // what LastWriteConfirmed says after any send
    std::function<void()> duringFind;  // runs in each search (it may throw, as a search may)
    std::vector<FindCall> findCalls;
    std::vector<RecordCall> recordCalls;
    std::vector<SendCall> sendCalls;
    std::vector<IniCall> iniCalls;
    int callsWithoutWaitCursor = 0;  // blocking calls made while the wait cursor was not shown

    void NoteCursor() {
        const QCursor* c = QApplication::overrideCursor();
        if (!c || c->shape() != Qt::WaitCursor) ++callsWithoutWaitCursor;
    }

private:
    int m_method;
};

inline ZevlinInfo MakeUnit(const wchar_t* ip, const wchar_t* mac, bool stm32) {
    ZevlinInfo r;
    ClearZevlinInfo(&r);
    r.szIP = ip;
    r.szMAC = mac;
    r.szPlatformName = stm32 ? L"Stm32" : L"MOD5270";
    r.nUnitType = 2;
    r.szDeviceName = stm32 ? L"Hall" : L"";
    r.bRecordIsStm32Type = stm32 ? 1 : 0;
    r.nRawDataLen = stm32 ? 328 : -1;
    return r;
}

// Answers message boxes from a queue (IDOK when it is empty) and keeps what they said.
class MessageBoxRecorder {
public:
    struct Box {
        CString text, caption;
        unsigned type;
    };
    MessageBoxRecorder() {
        m_previous = SetMessageBoxHandler([this](const CString& text, const CString& caption, unsigned type) {
            boxes.push_back({text, caption, type});
            if (answers.empty()) return static_cast<int>(IDOK);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<Box> boxes;
    std::deque<int> answers;

private:
    MessageBoxHandler m_previous;
};

inline std::wstring Ws(const CString& s) { return s.str(); }

// What the user hears of a write that went out to the unit at ip but was not confirmed.
inline std::wstring UnconfirmedWriteReport(const std::wstring& ip) {
    return L"The configuration was sent to IP " + ip +
           L", but the unit did not confirm it!\n\nA new search (the Find button) shows whether the unit took it.";
}

template <class T>
T* Control(const CDialog& dlg, int id) {
    return qobject_cast<T*>(dlg.GetDlgItem(id).GetWidget());
}

// Clicks line `row` of a list box as the user would (the list box must be visible).
inline void ClickLine(QListWidget* list, int row, bool doubleClick = false) {
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    if (doubleClick) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// The scroller that holds a dialog window's controls.
inline QScrollArea* ScrollerOf(const QWidget* window) { return window->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly); }

// Makes the dialog's window `height` pixels high, lower than its controls, as a screen too small for it
// does: its controls scroll. Their scroller once its vertical scroll bar shows, else null.
inline QScrollArea* LowerWindowThatScrolls(const CDialog& dialog, int height) {
    QDialog* window = dialog.GetDialog();
    SetFrameSize(window, QSize(window->width(), height));
    QScrollArea* scroller = ScrollerOf(window);
    if (!scroller || !RunUntil([scroller] { return scroller->verticalScrollBar()->isVisible(); })) return nullptr;
    return scroller;
}

// Turns the wheel `steps` notches (positive away from the user, up; negative down) with the pointer over
// the middle of `widget`, as the window system hands it to the window: to the innermost widget under the
// pointer, as a spontaneous event, so that what a widget leaves goes on to its parents.
inline void TurnWheelOver(QWidget* widget, int steps) {
    QWidget* window = widget->window();
    const QPointF global = widget->mapToGlobal(QPointF(widget->rect().center()));
    QWidget* target = window->childAt(window->mapFromGlobal(global).toPoint());
    if (!target) target = window;
    QWheelEvent wheel(target->mapFromGlobal(global), global, QPoint(), QPoint(0, steps * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(target, &wheel);
}

// Shows the program's own dialog (with its real finder manager) and presses Find. The list box the search
// filled, or null when the dialog did not come up.
inline QListWidget* ShowProgramDialogAndFind(CZevlinFinderDlg& dlg) {
    dlg.Create();
    dlg.GetDialog()->show();
    if (!QTest::qWaitForWindowExposed(dlg.GetDialog())) return nullptr;
    QTest::mouseClick(dlg.GetDlgItem(IDC_BUTTON_FIND).GetWidget(), Qt::LeftButton);
    return qobject_cast<QListWidget*>(dlg.GetDlgItem(IDC_LIST_DEVICES).GetWidget());
}
